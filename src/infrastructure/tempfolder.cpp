#include "tempfolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

const char folderTemplate[] = "/quillmere-XXXXXX";

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// A fixed name under the shared temporary path could be taken or linked by
// another user first; mkdtemp makes a new folder only this user can enter.
std::unique_ptr<QTemporaryDir> makePrivateFolder()
{
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String(folderTemplate));
    if (folder->isValid())
        return folder;
    QDir().mkpath(dataFolder());
    return std::make_unique<QTemporaryDir>(dataFolder() + QLatin1String(folderTemplate));
}

} // namespace

QDir programTempDir()
{
    static const std::unique_ptr<QTemporaryDir> folder = makePrivateFolder();
    // With no folder made, a name in the user's own folder that does not
    // exist: writes fail and are reported instead of landing somewhere shared.
    return QDir(folder->isValid() ? folder->path() : dataFolder() + QLatin1String(folderTemplate));
}
