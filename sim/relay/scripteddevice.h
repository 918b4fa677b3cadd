#pragma once

#include "relaydevice.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <memory>

namespace sim {

// A device behind the relay that follows a script: echoes every TALK packet, serves a
// file by bulk download when a chosen packet arrives, and takes the host's uploads.
class ScriptedDevice : public RelayDevice
{
public:
    // Faults of the device's side of a download.
    struct DownloadFaults
    {
        QSet<int> dropOnce;         // not sent the first time they are asked for
        QSet<int> dropAlways;       // never sent
        QSet<int> duplicate;        // sent twice the first time
        QSet<int> wrongSessionOnce; // sent with another transfer number the first time
        QSet<int> shortOnce;        // sent with only its first byte the first time
        bool resendAll = false;     // every map is answered with all blocks
        int restartAfter = -1;      // a second BULK_INIT after this many blocks
        int silentAfter = -1;       // nothing more after this many blocks
    };

    // Faults of the device's side of an upload.
    struct UploadFaults
    {
        bool noMap = false;              // BULK_INIT is never answered
        bool firstMapAllFF = false;      // the first map asks for 64 blocks
        bool wrongSessionMap = false;    // the first map of the device's life carries another number
        QSet<int> dropOnce;              // blocks lost the first time
        bool dropMapAfterEof = false;    // the map after the first EOF is lost
        bool emptyFinalMap = false;      // done is said with a map of length 0
        bool repeatFinalMapLate = false; // an upload's final map comes again after the next BULK_INIT
        int mapDelayMs = 0;              // every map of an upload is held back this long
        int loseFinalMaps = 0;           // copies of the final map lost (-1: every one)
    };

    void attach(Sender sendTalk, Sender sendBulk) override;
    void talk(const QByteArray& packet) override;
    void bulk(const QByteArray& command) override;

    // The file sent when the trigger packet arrives (after its echo).
    void serveOnTalk(const QByteArray& trigger, const QByteArray& file, quint16 blockSize = 128,
                     quint16 transferNumber = 0x0701, quint8 dataType = 2);

    DownloadFaults downloadFaults;
    UploadFaults uploadFaults;

    const QList<QByteArray>& talkPackets() const { return talks; }
    const QList<QByteArray>& uploads() const { return uploaded; }
    const QList<QByteArray>& bulkCommands() const { return commands; } // from the host

private:
    void startDownload();
    void sendBlocks(const QByteArray& map);
    void sendBlock(int index, quint16 transfer);
    void sendUploadMap();
    void sendMap(const QByteArray& map, bool final);
    QByteArray header(quint8 code, quint16 transfer) const;

    Sender toTalk;
    Sender toBulk;
    QList<QByteArray> talks;
    QList<QByteArray> commands;
    QList<QByteArray> uploaded;

    QByteArray trigger;
    QByteArray file;
    quint16 blockSize = 128;
    quint16 transferNumber = 0;
    quint8 dataType = 0;
    bool downloading = false;
    bool restarted = false;
    int blocksSent = 0;
    QSet<int> sentOnce;

    bool uploading = false;
    quint16 uploadSession = 0;
    quint16 uploadBlockSize = 0;
    int uploadBlockCount = 0;
    QByteArray uploadBuffer;
    QByteArray uploadMissing; // bitmap
    int uploadLastLength = 0;
    int uploadMaps = 0;
    int uploadEofs = 0;
    QSet<int> uploadSeen;
    bool wrongMapSent = false;
    QByteArray finalMap; // of the last finished upload
    // Maps held back do not outlive the device (nor the relay it is attached to).
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

public:
    ScriptedDevice() = default;
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;
    ~ScriptedDevice() override { *alive = false; }
};

} // namespace sim
