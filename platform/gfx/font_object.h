#pragma once
// The runtime's font object: made for a presentation space, created from a compound
// name or from attributes set before creation, set into a presentation space, destroyed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/gfx/font.h"

namespace host {

class PS;

class FontObject : public Object {
public:
    // Made for a presentation space, which only decides the units the metrics are given in.
    explicit FontObject(std::shared_ptr<PS> ps = {});

    // Creating from a compound name ("8.Arial"). False, and not created, for a name
    // that is not one.
    bool create(std::string_view compoundName);
    // Creating without a name: from the attributes set before (familyName,
    // nominalPointSize, bold, italic).
    bool create();
    // Destroying; the object can be created again.
    void destroy();
    bool isCreated() const { return created_; }

    // Attributes; each answers the value held before the call and stores `v` when given.
    std::string familyName(std::optional<std::string> v = {});
    double nominalPointSize(std::optional<double> v = {});
    bool bold(std::optional<bool> v = {});
    bool italic(std::optional<bool> v = {});
    bool underscore(std::optional<bool> v = {});
    bool strikeOut(std::optional<bool> v = {});
    std::string compoundName() const { return font_.compoundName(); }

    const Font& font() const { return font_; }

    // Metrics of the font (height, width, base line ...) in the units of the presentation
    // space it was made for: screen pixels for windows and without one, 0.1 mm on a page.
    FontMetrics metrics() const;

private:
    std::weak_ptr<PS> ps_;
    Font font_;
    bool created_ = false;
};

}  // namespace host
