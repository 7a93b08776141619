#pragma once

#include "core/async/owned_task.h"

#include "core/update/app_update_info.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvanta {

class AppUpdateService;

// Opens a link outside the app; openExternalUrl unless a test swaps it.
using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;

// Offers a newer release. An optional update can be put off or closed; a
// forced one only leads to the download and never closes by itself.
class AppUpdateDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdateDialog)

public:
    AppUpdateDialog(AppUpdateInfo info, AppUpdateService* service, QWidget* parent, UrlOpener opener = {});
    ~AppUpdateDialog() override;

    const AppUpdateInfo& info() const { return m_info; }

    static QString titleText(const AppUpdateInfo& info);
    static QString bodyText(const AppUpdateInfo& info);
    // The manifest's http(s) link; a forced update without one falls back to
    // the app's own download address, so the user is never left stuck.
    static std::optional<QUrl> downloadTarget(const AppUpdateInfo& info);

    QPushButton* downloadButton() const { return m_download; }
    QPushButton* laterButton() const { return m_later; } // null when forced
    QLabel* bodyLabel() const { return m_body; }

    // Escape and the window's close button do nothing for a forced update.
    void reject() override;

private:
    OwnedTask<> download();
    void putOff();

    AppUpdateInfo m_info;
    QPointer<AppUpdateService> m_service;
    UrlOpener m_opener;
    QLabel* m_body = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_later = nullptr;
};

} // namespace orvanta
