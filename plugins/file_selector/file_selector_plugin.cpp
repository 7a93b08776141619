/*
 * Shows Qt file dialogs for the method calls of one channel and returns the chosen paths. handle()
 * turns the method name and arguments into a Request, with nameFilters() translating type groups
 * into Qt's filter strings, and choose() shows the dialog and waits for it without blocking the
 * event loop. A cancelled dialog comes back as an empty list, which single() turns into null for
 * the methods that return one path. The plugin object keeps no state between calls: each one has
 * its own Request and dialog.
 */
#include "plugins/file_selector/file_selector_plugin.h"

#include "plugins/support/method_arguments.h"

#include <QCoroSignal>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <memory>

namespace orvanta::plugins {

namespace {

QString imageFilter()
{
    return QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic *.heif)");
}

QString videoFilter()
{
    return QStringLiteral("Videos (*.mp4 *.mov *.m4v *.webm *.mkv *.avi *.3gp)");
}

// An extension is a name, never a pattern or a path: "*.pdf" and ".pdf" both mean "pdf".
std::optional<QString> cleanExtension(QString extension)
{
    // The first character must be a letter or digit, so "tar.gz" passes while "*", "" and "./x" do
    // not. Spaces and brackets are left out because they have a meaning in a Qt filter string.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_+.\\-]*$"));
    if (extension.startsWith(QLatin1String("*.")))
        extension.remove(0, 2);
    else if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    if (!valid.match(extension).hasMatch())
        return std::nullopt;
    return extension;
}

QVariant single(const QStringList& paths)
{
    // An invalid QVariant is the null that callers receive for a cancelled dialog.
    return paths.isEmpty() ? QVariant() : QVariant(paths.first());
}

} // namespace

FileSelectorPlugin::FileSelectorPlugin(QObject* parent)
    : QObject(parent)
{
}

QStringList FileSelectorPlugin::nameFilters(const QString& method, const QVariantList& groups)
{
    QStringList filters;
    QMimeDatabase mimeTypes;
    for (const QVariant& entry : groups) {
        // Checked before MethodArguments sees the entry, since that class accepts a null as an
        // empty map.
        if (entry.typeId() != QMetaType::QVariantMap)
            throwInvalidArguments(method, QStringLiteral("a type group must be a map"));
        const MethodArguments group(method, entry);
        QStringList patterns;
        for (const QVariant& extension : group.optionalList("extensions")) {
            const std::optional<QString> clean = cleanExtension(extension.toString());
            // The type is tested as well as the text: the number 7 would convert to "7" and pass
            // as an extension.
            if (extension.typeId() != QMetaType::QString || !clean)
                group.invalid(QStringLiteral("\"%1\" is not a file extension").arg(extension.toString()));
            patterns.append(QStringLiteral("*.") + *clean);
        }
        for (const QVariant& name : group.optionalList("mimeTypes")) {
            const QMimeType type = mimeTypes.mimeTypeForName(name.toString());
            if (!type.isValid())
                group.invalid(QStringLiteral("\"%1\" is not a known MIME type").arg(name.toString()));
            // One MIME type can bring several patterns, or none if the database knows no file name
            // for it.
            patterns.append(type.globPatterns());
        }
        // An extension and a MIME type may name the same files: "png" with "image/png" gives
        // "*.png" twice.
        patterns.removeDuplicates();
        // A group that restricts nothing, such as one with only a label, accepts every file.
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        QString label = group.optionalString("label").trimmed();
        if (label.isEmpty())
            label = QStringLiteral("Files");
        // Gives, for example, "Documents (*.pdf *.txt)". Both values go into one arg() call, so a
        // "%2" inside the label is left as it is.
        filters.append(QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

QCoro::Task<QVariant> FileSelectorPlugin::handle(QString method, QVariant arguments)
{
    static const QStringList methods{QStringLiteral("openFile"), QStringLiteral("openFiles"), QStringLiteral("saveFile"),
                                     QStringLiteral("pickImage"), QStringLiteral("pickImages"), QStringLiteral("pickVideo")};
    // Tested before the arguments are read, so an unknown method is reported as such even if its
    // arguments are malformed too. It also makes "pickVideo" the only method that can reach the
    // end.
    if (!methods.contains(method))
        throwUnimplemented(QString::fromLatin1(kFileSelectorChannel), method);
    const MethodArguments args(method, arguments);
    Request request;
    request.directory = args.optionalString("initialDirectory");
    request.confirmText = args.optionalString("confirmButtonText");
    if (method == QLatin1String("openFile") || method == QLatin1String("openFiles")) {
        request.fileMode = method == QLatin1String("openFile") ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles;
        // The filters are built before the dialog opens, so a malformed group fails without
        // showing one.
        request.filters = nameFilters(method, args.optionalList("acceptedTypeGroups"));
        const QStringList paths = co_await choose(std::move(request));
        // "openFiles" returns the list itself, empty on cancel, where "openFile" returns null.
        co_return method == QLatin1String("openFile") ? single(paths) : QVariant(paths);
    }
    if (method == QLatin1String("saveFile")) {
        request.fileMode = QFileDialog::AnyFile;
        request.acceptMode = QFileDialog::AcceptSave;
        request.filters = nameFilters(method, args.optionalList("acceptedTypeGroups"));
        request.suggestedName = args.optionalString("suggestedName");
        co_return single(co_await choose(std::move(request)));
    }
    if (method == QLatin1String("pickImage") || method == QLatin1String("pickImages")) {
        request.fileMode = method == QLatin1String("pickImage") ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles;
        request.filters = {imageFilter()};
        const QStringList paths = co_await choose(std::move(request));
        co_return method == QLatin1String("pickImage") ? single(paths) : QVariant(paths);
    }
    // The defaults of Request already fit here: open one existing file.
    request.filters = {videoFilter()};
    co_return single(co_await choose(std::move(request)));
}

QCoro::Task<QStringList> FileSelectorPlugin::choose(Request request)
{
    // No parent: a parent closing under the open dialog would delete it while we wait for its answer.
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFileMode(request.fileMode);
    dialog->setAcceptMode(request.acceptMode);
    // Empty fields are skipped, which leaves the dialog's own defaults in place.
    if (!request.filters.isEmpty())
        dialog->setNameFilters(request.filters);
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    if (!request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    if (!request.confirmText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.confirmText);
    // open() returns at once and the coroutine is suspended until the dialog finishes. The
    // coroutine owns the dialog, so its selection can still be read afterwards.
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    // The selection counts only after acceptance, because a rejected dialog may still have files
    // selected.
    co_return result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

} // namespace orvanta::plugins

void FileSelectorRegisterWithRegistrar(orvanta::engine::PluginRegistrar* registrar)
{
    using orvanta::plugins::FileSelectorPlugin;
    // Owned by the engine as its QObject parent; the handler captures the bare pointer.
    auto* plugin = new FileSelectorPlugin(&registrar->engine());
    registrar->setMethodHandler(QString::fromLatin1(orvanta::plugins::kFileSelectorChannel),
                                [plugin](QString method, QVariant arguments) {
                                    return plugin->handle(std::move(method), std::move(arguments));
                                });
}
