#pragma once

#include <QString>

namespace core {

// One entry of the update manifest (the program, or a plug-in module with its firmware), or one
// installed plug-in (appName and version only). The digests are optional hex SHA-256 texts.
struct ModuleRecord
{
    QString appName;
    QString version;
    QString date;
    QString url;
    QString changelog;
    QString fwVersion;
    QString fwChangelog;
    QString fwUrl;
    QString fwDate;
    QString sha256;
    QString fwSha256;
};

} // namespace core
