#pragma once
// The steps of the main window's construction after its components exist: pictures and hints of the
// buttons, the first size, the colour scheme, the lists of colour schemes, page styles and templates,
// the window and search settings and the three fixed trees.
class TZI2020Main;

namespace shell {

class Construction {
public:
    explicit Construction(TZI2020Main& window) : w(window) {}

    void buttonPictures();      // the title-row and tool buttons' glyphs, and the actions' hints
    void initialSize();         // from the work area
    void colourDefaults();      // the slots and the trees' defaults before the scheme is read
    void userSchemeMenu();      // Skinlist/User/*.ini into PopupMenuJM
    void pageStyleTabs();       // TabSetSetTXTFA: the default style and Skinlist/User/*.txs
    void templateMenu();        // Skinlist/XCList/*.hss into PopupMenuXuanCai
    void windowSettings();      // [SET] W, H, LeftListW, WindowsMax, SSFW, SSLX, [EditIS] ALLRed, history
    void versionMark();         // [SET] VeskVer
    void fixedTrees();          // recycle bin, tags, favourites

private:
    TZI2020Main& w;
};

} // namespace shell
