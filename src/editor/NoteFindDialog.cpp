/*
 * A find box for each browser. The dialog is a Qt::Tool child of the browser under a fixed
 * objectName, and of() finds it again among the browser's direct children, so open() reuses one
 * box per browser and the browser's deletion takes the box with it. The Next and Previous buttons
 * call find, which asks the browser to highlight matches and shows the position among them, "未找到",
 * or nothing. A hide caused by the program searches for empty text, which clears the marks.
 */
#include "editor/NoteFindDialog.h"

#include "platform/browser/NoteBrowser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace editor {

namespace {
// Set by the constructor and matched by of(); both rely on this one name to find the box.
const char kObjectName[] = "NoteFindDialog";
}

// The browser is both the parent, which a Tool window stays above, and the target of every search.
NoteFindDialog::NoteFindDialog(platform::NoteBrowser* browser)
    : QDialog(browser, Qt::Tool), m_browser(browser)
{
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QStringLiteral("查找"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_caseSensitive = new QCheckBox(QStringLiteral("区分大小写"), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    auto* next = new QPushButton(QStringLiteral("下一个"), this);
    next->setObjectName(QStringLiteral("FindNext"));
    // As the default button, it makes Enter in the text field search forward.
    next->setDefault(true);
    auto* previous = new QPushButton(QStringLiteral("上一个"), this);
    previous->setObjectName(QStringLiteral("FindPrevious"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查找内容："), this), 0, 0);
    layout->addWidget(m_text, 0, 1, 1, 2);
    layout->addWidget(next, 0, 3);
    layout->addWidget(m_caseSensitive, 1, 1);
    layout->addWidget(m_status, 1, 2);
    layout->addWidget(previous, 1, 3);
    layout->addWidget(close, 2, 3);

    connect(next, &QPushButton::clicked, this, &NoteFindDialog::findNext);
    connect(previous, &QPushButton::clicked, this, &NoteFindDialog::findPrevious);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

NoteFindDialog* NoteFindDialog::of(platform::NoteBrowser* browser)
{
    return browser ? browser->findChild<NoteFindDialog*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

NoteFindDialog* NoteFindDialog::open(platform::NoteBrowser* browser)
{
    if (!browser)
        return nullptr;
    NoteFindDialog* dialog = of(browser);
    // The box is made on first use. Closing only hides it, so its text and case setting remain for
    // the next open.
    if (!dialog)
        dialog = new NoteFindDialog(browser);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The text field gets the focus each time the box is opened, not only when it is made.
    dialog->m_text->setFocus();
    return dialog;
}

NoteFindDialog* NoteFindDialog::openWithText(platform::NoteBrowser* browser, const QString& text)
{
    NoteFindDialog* dialog = open(browser);
    if (dialog)
        dialog->setFindText(text);
    return dialog;
}

QString NoteFindDialog::findText() const { return m_text->text(); }

void NoteFindDialog::setFindText(const QString& text)
{
    m_text->setText(text);
    // Selecting the text lets the first keystroke replace it.
    m_text->selectAll();
}

void NoteFindDialog::findNext() { find(false); }

void NoteFindDialog::findPrevious() { find(true); }

void NoteFindDialog::find(bool backward)
{
    // A nullopt result clears the status line. Otherwise the status shows activeMatch and matches,
    // for example "2/5" for the second of five matches.
    const auto result = m_browser->findText(m_text->text(), m_caseSensitive->isChecked(), backward);
    if (!result)
        m_status->clear();
    else if (result->matches == 0)
        m_status->setText(QStringLiteral("未找到"));
    else
        m_status->setText(QStringLiteral("%1/%2").arg(result->activeMatch).arg(result->matches));
}

// Spontaneous hides come from the window system and keep the marks. While the browser's destructor
// runs, the parent no longer casts to NoteBrowser, so no search reaches a half-destroyed browser.
void NoteFindDialog::hideEvent(QHideEvent* event)
{
    // However the box goes (closed, Esc, hidden by the program), its marks leave the page with it. The
    // browser it belongs to is asked only while it is whole (not while it is being destroyed).
    if (!event->spontaneous())
        if (auto* browser = qobject_cast<platform::NoteBrowser*>(parentWidget()))
            browser->findText(QString());
    QDialog::hideEvent(event);
}

} // namespace editor
