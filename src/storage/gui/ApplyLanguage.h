#pragma once
// Language texts on forms: the captions and hints of a form's components from the language file, by
// component name (objectName) and exact class; built-in texts stay where the file has none.
#include <QString>

class QObject;
class QWidget;

namespace storage {

// Sections by exact class (a derived class gets nothing):
//   QAction -> AT (->C, ->H; an action without ->H and without a hint of its own takes ->C as hint),
//   a QAction marked as menu item -> Menu (->C, ->H), QPushButton and QToolButton -> BUTTON (->C, ->H),
//   QLabel -> Label (->C), QRadioButton -> BUTTON (->C).
// On the main window (objectName "ZI2020Main") also: every QToolButton flat (autoRaise); the tabs of
// TabSetTL from the key names of [TabTool], then tab 0 selected; the application title (LabelTI's caption
// + "(Quillory) " + "V21.03"), which TrayIcon1's hint takes; the window caption LabelTI + " " + "V21.03",
// which LabelTI then shows too; the items of ComboBoxSSFW / ComboBoxSSLX from the key names of
// [SSFW] / [SSLX] (filled with their signals blocked; the constructor sets the indexes afterwards).
// Throws FileError when the language file exists but cannot be read.
void ApplyLanguage(QWidget* form);

// The class a component counts as for the language file: "TAction", "TMenuItem", "TButton",
// "TSpeedButton", "TLabel", "TRadioButton", or "" for any other. A component's dynamic property
// "vclClass" overrides the mapping by exact Qt class.
inline constexpr char kVclClassProperty[] = "vclClass";
QString componentClass(const QObject* component);
// Marks a QAction as a menu item (section Menu) rather than an action (section AT).
void markMenuItem(QObject* action);

// The application title set by ApplyLanguage on the main window (the product's title on task bars
// and in the tray); also kept as the application's dynamic property "Title".
QString applicationTitle();

} // namespace storage
