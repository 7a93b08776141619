#pragma once

#include "engine/engine.h"

#include <QFileDialog>
#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace orvanta::plugins {

inline constexpr char kFileSelectorChannel[] = "orvanta/file_selector";

// The system's file dialogs: open one or more files, choose where to save,
// pick images or a video.
class FileSelectorPlugin final : public QObject
{
public:
    explicit FileSelectorPlugin(QObject* parent = nullptr);

    // Dialog filters for type groups [{label, extensions, mimeTypes}]; a malformed
    // group throws PlatformException("invalid-arguments") naming `method`.
    static QStringList nameFilters(const QString& method, const QVariantList& groups);

    // openFile, saveFile, pickImage, pickVideo → path or null (cancelled);
    // openFiles, pickImages → list of paths (empty when cancelled).
    // Arguments: acceptedTypeGroups, initialDirectory, confirmButtonText, suggestedName (saveFile).
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

private:
    struct Request
    {
        QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QStringList filters;
        QString directory;
        QString suggestedName;
        QString confirmText;
    };

    static QCoro::Task<QStringList> choose(Request request);
};

} // namespace orvanta::plugins

extern "C" void FileSelectorRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar);
