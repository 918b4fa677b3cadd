#pragma once

#include <QString>

// What the downloader's source files share.
namespace core::downloaderdetail {

// A Windows installer of the program, by its file name.
bool isInstallerName(const QString& name);

} // namespace core::downloaderdetail
