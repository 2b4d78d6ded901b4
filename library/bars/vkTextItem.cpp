/*
 * Builds a field from two statics: the item itself draws the recessed or raised box, and oText, a
 * child made in Create, draws the text inside it. The full caption stays in cCaption; showCaption
 * hands it to oText, cut to the field's width when the end is to show first. Caption, colour and
 * style may be set before Create, which then applies them.
 */
#include "library/bars/vkTextItem.h"

#include "library/bars/vkStatusBar.h"
#include "library/dialogs/window_access.h"
#include "platform/core/swap_setting.h"
#include "platform/core/text.h"
#include "platform/gfx/font.h"

namespace {

using host::Value;

// One array serves both the box and the inner text, so the two start from the same settings.
const Value& itemPP() {
    static const Value pp = Value::array({Value::array({4, 15}), Value::array({15, "8.Helv"})});
    return pp;
}

// Takes the blanks off both ends and upper-cases the rest: " ab " gives b = 1 and e = 2, so "AB".
// A string of blanks gives an empty one.
std::string trimUpper(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : host::cp850::upper(s.substr(b, e - b + 1));
}

// The caption as it fits `room` pixels in `font`: whole, or cut at its start to "..." and as much of
// its end as fits, its leading blanks kept. The end is what a long message is about: the folder a
// printout went to comes last, and a field cut at the end hid it.
std::string fitted(const std::string& caption, const std::string& font, double room) {
    // The text is measured as stripMark leaves it, so the mark takes up no width.
    auto fits = [&](const std::string& s) {
        return host::textExtent(font, host::stripMark(s).text).width <= room;
    };
    std::size_t lead = caption.find_first_not_of(' ');
    if (lead == std::string::npos || fits(caption))
        return caption;
    // For "  Printed" lead is 2, the head is "  ..." and the first try is "  ...rinted", since at
    // least one character has to go. The tails get shorter one by one, so the first that fits is
    // the longest.
    std::string head = caption.substr(0, lead) + "...";
    for (std::size_t start = lead + 1; start < caption.size(); ++start)
        if (std::string s = head + caption.substr(start); fits(s))
            return s;
    // Not even one character fits beside the dots; the head is returned whether or not it fits
    // itself.
    return head;
}

}  // namespace

const host::Class& VKTEXTITEM() {
    static const host::Class c("vkTextItem", {&VKSTATIC(), &VKTOOLTIP()});
    return c;
}

const host::Class& vkTextItem::classObject() const {
    return VKTEXTITEM();
}

vkTextItem::vkTextItem(const Value& oParent, const Value& width)
    : vkStatic(oParent, Value(), Value(), Value(), itemPP(), true) {
    nWidth = width.isNumber() ? width.number() : 0;
    // The constructor remembers only a vkStatusBar; Statusbar takes any object later.
    if (isInstance<vkStatusBar>(oParent))
        oStatusbar = oParent.object();
}

void vkTextItem::Create(const Value& oParent, const Value& oOwner, const Value& aPos, const Value& aSize,
                        const Value&, const Value&) {
    // A second call on a created item would otherwise make a second inner static.
    if (status() == 1)
        return;
    // The box type is chosen before vkStatic::Create makes the window. A style other than 2 or 3
    // leaves the type as it was.
    if (dwStyle == 3)
        type(host::kStaticRecessedBox);
    else if (dwStyle == 2)
        type(host::kStaticRaisedBox);
    (void)oOwner;
    vkStatic::Create(oParent, Value(), aPos, aSize);
    host::SizeF size = currentSize();
    // The inner static keeps 2 free at each side and 1 above and below: a field of 100 by 20 gets
    // a text static of 96 by 18.
    oText = host::make<host::Static>();
    oText->init(std::static_pointer_cast<host::Window>(shared_from_this()), {}, {2, 1},
                {size.width - 4, size.height - 2}, itemPP());
    // Comes after init, because cutting the caption needs the inner static's font and width.
    showCaption();
    oText->options(options() == 0 ? host::kTextVCenter : options());
    oText->setColorFG(nColor);
    oText->create();
    // Until this is set, vkTimeItem::DisplayTime writes nothing unless it is forced.
    lBuild = true;
}

void vkTextItem::Resize(const Value& oldSize, const Value& newSize) {
    // A size that is no array, or an empty one, counts as width 0, so a call without sizes changes
    // nothing.
    auto width = [](const Value& s) {
        return s.isArray() && !s.array()->empty() ? (*s.array())[0].number() : 0.0;
    };
    if (width(oldSize) == width(newSize))
        return;
    host::SizeF size = currentSize();
    if (oText) {
        oText->setSize({size.width - 4, size.height - 2});
        // The room has changed, so the caption is cut anew from the full text.
        showCaption();
    }
}

void vkTextItem::showCaption() {
    // Needs oText, which the callers test or have just made.
    std::string shown =
        endFirst_ ? fitted(cCaption, oText->fontCompoundName(), oText->currentSize().width) : cCaption;
    captionCut_ = shown != cCaption;
    oText->setCaption(shown);
}

bool vkTextItem::ShowEndFirst(std::optional<bool> lOn) {
    bool previous = host::swapSetting(endFirst_, lOn);
    // Before Create the new setting is only kept; Create's own showCaption then follows it.
    if (oText && endFirst_ != previous)
        showCaption();
    return previous;
}

std::string vkTextItem::shownTooltip() {
    // captionCut_ follows the last showCaption, so the caption stops serving as tooltip once the
    // field is wide enough for it.
    if (!cTooltip.empty() || !captionCut_)
        return cTooltip;
    return host::text::trim(cCaption);
}

std::string vkTextItem::SetCaption(const Value& cText, const Value& lKeepColor) {
    std::string previous = cCaption;
    bool keep = lKeepColor.isLogical() && lKeepColor.logical();
    if (cText.isText()) {
        cCaption = cText.text();
        if (oText) {
            // Without lKeepColor the text goes back to nColor, which is also how a colour set
            // meanwhile comes to show.
            if (!keep)
                oText->setColorFG(nColor);
            showCaption();
        }
    }
    return previous;
}

std::string vkTextItem::ItemCaption(const Value& cText) {
    if (cText.isText())
        return SetCaption(cText, false);
    return cCaption;
}

int vkTextItem::Style(const Value& nStyle) {
    // Create reads the style, so a change after it does not alter the frame. Zero, negative and
    // non-numeric values only ask for the current style.
    return host::swapSetting(dwStyle, nStyle.isNumber() && nStyle.number() > 0, int(nStyle.number()));
}

int vkTextItem::Color(const Value& color) {
    int previous = nColor;
    if (color.isNumber())
        SetTextColor(color);
    return previous;
}

int vkTextItem::SetTextColor(const Value& color) {
    return host::swapSetting(nColor, color.isNumber(), int(color.number()));
}

std::string vkTextItem::SymName(const Value& cName) {
    // The name is kept trimmed and in upper case, so " clock " becomes "CLOCK"; a blank name
    // leaves the old one.
    return host::swapSetting(cSymName, cName.isText() && !trimUpper(cName.text()).empty(),
                             trimUpper(cName.text()));
}

host::ObjectRef vkTextItem::Statusbar(const Value& oBar) {
    // The bar is held weakly, so the answer is null once it is gone.
    host::ObjectRef previous = oStatusbar.lock();
    if (oBar.isObject())
        oStatusbar = oBar.object();
    return previous;
}

namespace {

const MessageTable<vkTextItem>& textItemMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkTextItem;
    static const MessageTable<vkTextItem> kTable{
        {"SetCaption", [](T& t, A a) { return Value(t.SetCaption(arg(a, 0), arg(a, 1))); }},
        {"ItemCaption", [](T& t, A a) { return Value(t.ItemCaption(arg(a, 0))); }},
        {"Style", [](T& t, A a) { return Value(t.Style(arg(a, 0))); }},
        {"Color", [](T& t, A a) { return Value(t.Color(arg(a, 0))); }},
        {"SymName", [](T& t, A a) { return Value(t.SymName(arg(a, 0))); }},
        {"Statusbar", [](T& t, A a) { return Value(t.Statusbar(arg(a, 0))); }},
        {"SetTextColor", [](T& t, A a) { return Value(t.SetTextColor(arg(a, 0))); }},
        {"Width", [](T& t, A) { return Value(t.Width()); }},
        {"Tooltip",
         [](T& t, A a) {
             Value text = arg(a, 0);
             return Value(t.Tooltip(text.isText() ? std::optional(text.text()) : std::nullopt));
         }},
        {"lResize", [](T& t, A a) { return Value(resizeMark(t, arg(a, 0))); }},
        {"Create",
         [](T& t, A a) {
             t.Create(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5));
             return Value();
         }},
    };
    return kTable;
}

}  // namespace

bool vkTextItem::hasMessage(std::string_view name) const {
    return textItemMessages().find(name) || vkStatic::hasMessage(name);
}

Value vkTextItem::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = textItemMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}
