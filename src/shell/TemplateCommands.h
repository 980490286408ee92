#pragma once
// The stationery templates of PopupMenuXuanCai: a template's page replaces the active note's page, with
// the note's text (HTML-escaped, line breaks kept) in the place the template marks, or after the
// template's body content. A read-only note is left alone.
class QObject;
class TZI2020Main;

namespace shell {

class TemplateCommands {
public:
    explicit TemplateCommands(TZI2020Main& window) : w(window) {}

    // sender: the template's menu item; its hint is the template's file name in Skinlist/XCList.
    void XCFN1Click(QObject* item);

private:
    TZI2020Main& w;
};

} // namespace shell
