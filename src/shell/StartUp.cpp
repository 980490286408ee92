#include "shell/StartUp.h"

#include "shell/ApplicationEvents.h"
#include "shell/ExceptionBox.h"
#include "shell/FirstPaintWatch.h"
#include "shell/TZI2020Main.h"
#include "shell/UpgradeInstaller.h"
#include "ui_TZI2020Main.h"

#include "platform/core/Component.h"
#include "search/MThread.h"
#include "storage/LeftoverTemporaries.h"
#include "storage/MainPaths.h"
#include "storage/RecordField.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "trees/NoteChecks.h"
#include "trees/StartRecord.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/NoteLocator.h"

#include <memory>

namespace shell {

void StartUp::FormCreate()
{
    if (!m_firstPaint)
        m_firstPaint = new FirstPaintWatch(&w);
    guarded([this] { formCreateSteps(); });
}

void StartUp::formCreateSteps()
{
    namespace s = storage::settings;
    Ui::TZI2020Main& ui = w.ui();

    // Temporary files of saves a killed run left behind; no write is under way yet.
    storage::removeLeftoverTemporaries();
    // What the last run left, read before this run writes: what the start removes or sets aside, it judges
    // by this alone. Bin entries of notes that a killed run deleted for good go first; the first merge pass
    // settles the checks.
    const auto left = std::make_shared<const trees::StartRecord>(trees::StartRecord::read());
    search::setFirstPassStep([left] { trees::NoteChecks::settleLeftOver(*left); });
    if (const QString problem = trees::FixedTrees::SettleRecycleBin(*left); !problem.isEmpty())
        w.startProblems.append(problem);

    // 1. The library menu and tab bar from the catalogue; the first library opens (or a first one is made).
    try {
        trees::KuUpClick(ui.KuUp);
    } catch (const storage::FileError& e) {
        // The note to reopen of a first library, not written to a settings file whose failed write the
        // start already reports (the version mark): said once, and the start goes on.
        if (!w.startProblems.contains(e.message()))
            throw;
    }

    // 2. The tool-panel flags.
    const platform::IniFile ini = storage::loadSettingsFile();
    auto flag = [&ini](const storage::SettingKey& key) { return ini.readBool(key.sectionName(), key.keyName(), false); };
    if (flag(s::ToolAlign))
        platform::setTag(ui.ToolSetLe, 1);
    if (flag(s::ToolVisibleIsNo))
        ui.ToolShow->setChecked(false); // only the tick: the panel is hidden at the first idle moment
    const bool libraryTabs = flag(s::KuShowTool);
    ui.KuShowTool->setChecked(libraryTabs);
    ui.TabSetBiJiKU->setVisible(libraryTabs);
    if (libraryTabs)
        ui.TabSetTopLin->setFixedWidth(0);

    // 3. The first merge pass takes the texts the last run left.
    search::StartMThread();

    // 4.-6. What an update staged.
    SystemUpgradeFileOps files;
    InstallStagedUpgrades(storage::mainPaths().programDir, files);

    // 7.
    w.ApplicationEvents1->setOnIdle(QStringLiteral("StartupIdleHandler"), [this] { w.StartupIdleHandler(); });
}

void StartUp::StartupIdleHandler()
{
    Ui::TZI2020Main& ui = w.ui();
    if (platform::tag(ui.ToolSetLe) == 1)
        ui.ToolSetLe->trigger(); // to the left, without storing the setting again
    if (!ui.ToolShow->isChecked()) {
        ui.TabSetRL->setFixedWidth(146);
        ui.PanelTxtTool->hide();
        ui.ToolSetLe->setEnabled(false);
        ui.ToolSetRe->setEnabled(false);
    }
    // The note's browser takes the engine's start: the user sees the window before the note loads.
    if (m_firstPaint)
        m_firstPaint->whenPainted([this] { guarded([this] { reopenLastNote(); }); });
    else
        reopenLastNote();
}

void StartUp::reopenLastNote()
{
    if (w.closing())
        return;
    const QString last = storage::readSetting(storage::settings::L1);
    if (!last.isEmpty()) {
        const QString separator = storage::recordSeparator();
        const QString library = storage::RecordField(separator, last, 1, QStringLiteral("NULL"));
        const QString note = storage::RecordField(separator, last, 2, QStringLiteral("NULL"));
        trees::LocateNote(1, library, w.ui().TreeBJ, 1, note);
    }
}

void StartUp::NoteClosedIdleHandler()
{
    if (w.closing())
        return;
    w.RebuildWindowTabs();
    search::StartMThread();
}

} // namespace shell
