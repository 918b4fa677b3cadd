// The update manifest: a body from the network read as JSON, and what the client takes from its
// entries: versions to compare, addresses to check and file names to store downloads under.

#include "downloader.h"
#include "fuzzsupport.h"

#include <QUrl>

namespace {
// Reduces a comparison result to -1, 0 or 1, so that results of 3 and -1 for swapped arguments
// still count as opposites.
int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Compares in both directions, since an order that changed with the argument order could make an
// update look newer and older at once.
void versions(const QString& a, const QString& b)
{
    const int ab = sign(core::Downloader::compareVersions(a, b));
    fuzz::require(ab == -sign(core::Downloader::compareVersions(b, a)), "version order is antisymmetric");
    fuzz::require(core::Downloader::compareVersions(a, a) == 0, "a version equals itself");
}

// Checks the address against a fixed server, then the file name derived from it. The second step
// also runs for addresses on other servers, so the name rules are tested without the server check
// filtering the input.
void address(const QString& text)
{
    if (text.isEmpty())
        return;
    const QString server = QStringLiteral("https://updates.example:8443");
    if (core::Downloader::isServerAddress(text, server)) {
        const QUrl url(text, QUrl::TolerantMode);
        // port(443) yields 443 when the address names no port, so such an address fails here
        // against 8443.
        fuzz::require(url.scheme() == QLatin1String("https") && url.port(443) == 8443,
                      "a server address is https on the server's port");
    }
    const QString name = core::Downloader::downloadFileName(QUrl(text, QUrl::TolerantMode));
    if (name.isEmpty())
        return;
    fuzz::require(core::Downloader::isSafeFileName(name), "a stored name is a safe one");
    for (const QChar c : name)
        fuzz::require(c != QLatin1Char('/') && c != QLatin1Char('\\') && c != QLatin1Char(':'),
                      "no separator in a stored name");
    fuzz::require(name != QLatin1String("..") && name != QLatin1String("."), "no dot folder as a name");
    (void)core::Downloader::parseFileName(name);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::Downloader::Manifest manifest = core::Downloader::parseManifest(fuzz::bytes(data, size));
    versions(QStringLiteral("2.1.0.035"), manifest.program.version);
    for (const QString& text : {manifest.program.url, manifest.program.changelog})
        address(text);
    // Starts empty, so the first module's version also meets an empty one; after that each is
    // compared with its neighbour.
    QString previous;
    for (const core::ModuleRecord& module : manifest.modules) {
        versions(QStringLiteral("0.0.0.035"), module.version);
        versions(previous, module.version);
        previous = module.version;
        for (const QString& text : {module.url, module.changelog, module.fwUrl})
            address(text);
    }
    return 0;
}
