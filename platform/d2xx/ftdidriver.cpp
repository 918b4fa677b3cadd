/*
 * Chooses the backend from the environment and loads backend libraries. A named library that fails
 * leads to the backend without devices, not to the serial ports.
 */
#include "ftdidriver.h"

#include "nodevicebackend.h"
#include "serialportbackend.h"

#include <QDebug>
#include <QLibrary>

namespace ftdidriver {

Backend::~Backend() = default;

std::shared_ptr<Backend> loadBackendLibrary(const QString& path)
{
    // The library stays loaded for the life of the program: its backend outlives every port.
    static auto* loaded = new QList<QLibrary*>; // never destroyed: the libraries stay loaded
    auto* library = new QLibrary(path);
    auto entry = reinterpret_cast<BackendEntry>(library->resolve(BackendEntryName));
    if (!entry) {
        qWarning().noquote() << "USB driver library" << path
                             << "could not be loaded:" << library->errorString();
        delete library;
        return nullptr;
    }
    // Recorded before the entry function runs, so the library stays loaded even if that function
    // gives no backend.
    loaded->append(library);
    Backend* backend = entry();
    if (!backend) {
        qWarning().noquote() << "USB driver library" << path << "gave no backend";
        return nullptr;
    }
    // The empty deleter leaves the backend alone when the last pointer goes, because the library
    // owns it.
    return std::shared_ptr<Backend>(backend, [](Backend*) {});
}

std::shared_ptr<Backend> systemBackend(int writeTimeoutMs)
{
    const QString path = qEnvironmentVariable(BackendLibraryVariable);
    // A variable set to an empty text counts as not set.
    if (path.isEmpty())
        return std::make_shared<SerialPortBackend>(writeTimeoutMs);
    if (auto loaded = loadBackendLibrary(path))
        return loaded;
    return std::make_shared<NoDeviceBackend>();
}

} // namespace ftdidriver
