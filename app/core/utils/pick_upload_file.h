#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta {

struct PickedFile
{
    QString name; // without its folder
    QByteArray bytes;
};

// One file of the given extensions through the file selector, read whole for an
// upload; none when the user cancels or no engine runs. Throws
// engine::PlatformException when the selector fails, and std::runtime_error
// (in Persian) when the file cannot be read or is larger than maxBytes.
QCoro::Task<std::optional<PickedFile>> pickUploadFile(QString label, QStringList extensions, qint64 maxBytes);

} // namespace orvanta
