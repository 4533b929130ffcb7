#pragma once

class QString;

namespace app {

/// The Open and Save dialogs' filter: "HTML файлы (*.htm; *.html)", "SHTML файлы (*.shtm;
/// *.shtml)" and "Все файлы (*.*)", each followed by the blank-separated patterns the dialog
/// matches with (see platform::createFileDialog); "Все файлы" matches every name.
QString documentFileFilter();

} // namespace app
