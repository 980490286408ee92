#pragma once
// The Chinese desktop that both programs expect: Qt's own texts in simplified Chinese, Chinese number and
// date formats (also in the file dialogs) and the Windows font families mapped to installed fonts of the
// same kind (see QtTranslations.h, FileDialogFormats.h and FontFamilies.h).
class QCoreApplication;

namespace platform {

// Called at the top of main, before the application object exists: the set-up then runs inside the
// application's constructor, before any window or font is made. Called later, it runs at once.
void setUpChineseDesktop();

// The set-up itself; what fails is reported on the error output, and the program runs on without it.
void applyChineseDesktop(QCoreApplication& app);

} // namespace platform
