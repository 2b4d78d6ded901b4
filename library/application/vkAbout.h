#pragma once
// The about box: program line, version line, copyright block and a further block, an optional
// picture in a raised frame at the left, and an Ok button. Modal by default: Show runs its own
// loop and destroys the box; a modeless box stays until its owner destroys it and reports a close
// request through WantToClose.
//
// GUI thread only, host lock held. The box owns its statics, button, bitmap and presentation
// space; the callables it installs hold it weakly.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/gui/dialog.h"

namespace host {
class Bitmap;
class PS;
class PushButton;
class Static;
}  // namespace host

class vkAbout : public host::Dialog {
public:
    // Init: the desktop as parent, the host's application window as owner, 250 x 280, invisible,
    // no task-list entry, no minimise or maximise button, border 4.
    vkAbout();
    const host::Class& classObject() const override;

    // Creates the window, measures the texts (a text wider than 214 pixels widens the box), makes
    // the statics and the Ok button, centres the box and, with a picture, makes room for it.
    void Create();
    // Modal: runs the box's loop until Ok, Enter, Esc or a close request, then destroys the box and
    // gives the focus back. Modeless: shows the box and returns.
    void Show();
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    // Centres the box over the application object's drawing area.
    void Center();
    // Draws the picture into its canvas: scaled to fit keeping its proportions (AutoScale) or at its
    // own size, centred where it is smaller than the canvas.
    void ShowBitmap();
    void Destroy();

    // Properties: each answers the value before the call; a value of another type changes nothing.
    std::string Program(const host::Value& v = {});
    std::string Version(const host::Value& v = {});
    std::string Copyright(const host::Value& v = {});
    std::string Misc(const host::Value& v = {});
    int Bitmap(const host::Value& v = {});
    std::string ResourceDll(const host::Value& v = {});
    bool AsModal(const host::Value& v = {});
    bool WantToClose(const host::Value& v = {});
    bool AutoScale(const host::Value& v = {});

    // For tests: the parts once created.
    std::shared_ptr<host::Static> Canvas() const { return oCanvas; }
    std::shared_ptr<host::Static> Frame() const { return oFrame; }
    std::shared_ptr<host::Static> ProgramLine() const { return oProg; }
    std::shared_ptr<host::PushButton> OkButton() const { return pbCancel; }

protected:
    void ChangePos(host::PointF offset);
    void CalcBmpPos();

    std::string cProgram;
    std::string cVersion;
    std::string cCopyright;
    std::string cMisc;
    int nBitmap = 0;
    std::string cDll;
    bool lModal = true;
    bool lExit = false;
    bool lAutoScale = true;
    std::shared_ptr<host::PS> oPS;
    std::shared_ptr<host::Static> oProg, oVersion, oCRight, oLine, oMisc;
    std::shared_ptr<host::Static> oFrame, oCanvas;
    std::shared_ptr<host::Bitmap> oBitmap;
    std::shared_ptr<host::PushButton> pbCancel;
};

const host::Class& VKABOUT();

// Fills, creates and (unless lModal is false) shows an about box; answers it (already destroyed
// after a modal show). A title that is not a text is ""; the other arguments go through the
// properties.
std::shared_ptr<vkAbout> VKABOUTBOX(const host::Value& cTitle = {}, const host::Value& cProgram = {},
                                    const host::Value& cVersion = {}, const host::Value& cCopyright = {},
                                    const host::Value& cMisc = {}, const host::Value& nBitmap = {},
                                    const host::Value& cDll = {}, const host::Value& lModal = {});
