// The campaign page's actions: count, test, the two kinds of campaign and the sample.
#include "features/sms/sms_marketing_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/utils/pick_upload_file.h"
#include "core/utils/platform_plugins.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"
#include "features/sms/sms_labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCryptographicHash>
#include <QPushButton>
#include <QSaveFile>

#include <functional>
#include <memory>

namespace orvanta::sms {

namespace {

// An uploaded list is read whole before it is sent; a list is never this big.
constexpr qint64 maxListBytes = 20LL * 1024 * 1024;

// Gives an empty path both when the platform is not available and when the reply holds no text, so
// the caller treats the two alike and writes nothing.
QCoro::Task<QString> pickSavePath()
{
    if (!platformAvailable())
        co_return QString();
    const QVariantMap group{{QStringLiteral("label"), QStringLiteral("Excel")}, {QStringLiteral("extensions"), QVariantList{QStringLiteral("xlsx")}}};
    const QVariant picked = co_await callPlugin(
        QStringLiteral("orvanta/file_selector"), QStringLiteral("saveFile"),
        QVariantMap{{QStringLiteral("suggestedName"), QStringLiteral("orvanta-sms-campaign-sample.xlsx")},
                    {QStringLiteral("confirmButtonText"), QStringLiteral("ذخیره فایل نمونه کمپین")},
                    {QStringLiteral("acceptedTypeGroups"), QVariantList{group}}});
    co_return picked.toString();
}

// Written whole or not at all.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(). When opening, writing
    // or committing fails, the exception leaves before the target is replaced, and a file already
    // there keeps its content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// One path for both directions: GET reads the history, POST starts a campaign from either the
// audience or a file.
const QString campaignsPath = QStringLiteral("/sms-wallet/campaigns");
// Either kind: a campaign after one whose outcome is not known looks for
// that one first.
const QString campaignKey = QStringLiteral("campaign");

QCoro::Task<Json> readCampaigns(ApiClient& api)
{
    co_return answer::dataList(co_await api.get(campaignsPath));
}

// A campaign goes out once: the history it will be told apart from is in
// hand before it is sent (read first when the page has none).
QCoro::Task<Json> sendCampaign(ApiClient& api, std::shared_ptr<Json> before, std::function<QCoro::Task<Json>()> send)
{
    // An empty array counts as read: it means no campaigns yet. When this read throws, the
    // campaign is not posted and the history stays null, which findCampaign() checks for. The
    // result goes into the shared value so that the later lookup compares with the same history.
    if (!before->is_array())
        *before = co_await readCampaigns(api);
    co_return co_await send();
}

// A campaign record carries no message and no audience, only its kind (and
// an uploaded list's file name) and when it was made: the campaign of that
// kind that the history did not hold before is the one sent.
QCoro::Task<std::optional<Json>> findCampaign(ApiClient& api, std::shared_ptr<const Json> before, answer::Match sent)
{
    // Unread before the send (it failed), the history cannot tell what is new.
    if (!before->is_array())
        answer::cannotTell();
    // Read again at lookup time; comparing it with the history from before the send shows what has
    // been added.
    const Json after = co_await readCampaigns(api);
    // Three fields together identify a record. Two uploads of the same file share kind and name,
    // so the creation time has to tell them apart.
    const auto key = [](const Json& campaign) {
        return Json::array({json::field(campaign, "target_type"), json::field(campaign, "source_filename"), json::field(campaign, "created_at")});
    };
    co_return answer::sighting(answer::newSince(*before, after, sent, key)).answer();
}

// Also used negated: in uploadCampaign() a record of any other target type counts as a file
// campaign.
bool isAudienceCampaign(const Json& campaign)
{
    return json::text(campaign, "target_type") == QLatin1String("audience");
}

} // namespace

// Null says that the history was not read, while an empty array says there were no campaigns.
// sendCampaign() reads the history itself on null, so the two must not be merged.
Json SmsMarketingPage::campaignsBefore() const
{
    return m_campaignsRead ? m_campaigns : Json();
}

OwnedTask<> SmsMarketingPage::countAudience()
{
    // The old count goes first, so a request that fails does not leave a number on screen that
    // looks like its result.
    setValidCount(std::nullopt);
    // The body is built here and captured by value, so the request carries the filters as they
    // were at the click.
    co_await actions().run({.request = [this, body = audienceBody()] {
                                return m_session.api().post(QStringLiteral("/sms-wallet/campaigns/preview"), body);
                            },
                            .onSuccess =
                                [this](const Json& answer) {
                                    setValidCount(sms::wholeNumber(json::field(json::field(answer, "data"), "valid_count")));
                                },
                            .reload = false});
}

OwnedTask<> SmsMarketingPage::sendTest()
{
    // Typed digits are made ASCII before the check and the request. The phone is checked before
    // the message, so one click shows at most one complaint.
    const QString phone = sms::testMobile(m_testMobile->text());
    const QString message = m_message->toPlainText().trimmed();
    if (phone.isEmpty()) {
        showSnack(QStringLiteral("شماره موبایل تست را وارد کنید."));
        co_return;
    }
    if (message.isEmpty()) {
        showSnack(QStringLiteral("متن پیامک را وارد کنید."));
        co_return;
    }
    // One body serves both as the request and as the record of what was sent, so the two cannot
    // drift apart.
    const Json body{{"phone", json::toStd(phone)}, {"message", json::toStd(message)}};
    co_await actions().run({.request = [this, body] { return m_session.api().post(QStringLiteral("/sms-wallet/campaigns/test"), body); },
                            .successText = QStringLiteral("پیامک تستی ارسال شد."),
                            .preferAnswerMessage = true,
                            .reload = false,
                            // A test message leaves no record that names it: when its answer
                            // is lost, nothing tells whether it went, and sending again asks.
                            .lookup = []() -> QCoro::Task<std::optional<Json>> {
                                // The co_return after this makes the lambda a coroutine, so what
                                // cannotTell() raises reaches whoever awaits the lookup.
                                answer::cannotTell();
                                co_return std::nullopt;
                            },
                            .writeKey = QStringLiteral("testSms"),
                            .sent = body});
}

OwnedTask<> SmsMarketingPage::createAudienceCampaign()
{
    // Taken once, before the dialog: the text previewed there is the same string that is sent.
    const QString message = m_message->toPlainText().trimmed();
    if (message.isEmpty()) {
        showSnack(QStringLiteral("متن پیامک بازاریابی را وارد کنید."));
        co_return;
    }
    // Checked before the dialog opens, so the user is not asked to confirm a campaign while
    // another action is running.
    if (actions().isBusy())
        co_return;
    {
        // The dialog lives in a block of its own and is gone before the request starts.
        ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("campaignConfirmDialog"), QStringLiteral("تأیید ارسال کمپین پیامک")));
        ui::rightToLeftDialog(dialog.get());
        dialog->addText(QStringLiteral("آیا از شروع ارسال پیامک بازاریابی به مخاطبان انتخاب‌شده اطمینان دارید؟"));
        // A filter change clears the count, and then this line is left out; the campaign can be
        // confirmed without having counted.
        if (m_validCount) {
            QLabel* count = dialog->addText(QStringLiteral("تعداد مخاطبان: ") + QString::number(*m_validCount) + QStringLiteral(" نفر"));
            count->setObjectName(QStringLiteral("audienceCountLine"));
            // Bold over the text style's weight, which a font set here would lose to.
            count->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
        }
        dialog->addText(QStringLiteral("پیش‌نمایش متن:"));
        QLabel* preview = dialog->addText(message);
        preview->setObjectName(QStringLiteral("messagePreview"));
        preview->setStyleSheet(QStringLiteral("QLabel { background-color: palette(alternate-base); padding: 8px; border-radius: 6px; }"));
        AppDialogActions* buttons = dialog->addConfirmActions(QStringLiteral("شروع ارسال کمپین"));
        buttons->cancelButton()->setText(QStringLiteral("انصراف"));
        dialog->finishButtons();
        // Any result but Accepted ends here, before a request is made.
        if (co_await dialog.exec() != QDialog::Accepted)
            co_return;
    }
    // The same filters that countAudience() sends, plus the message and the confirmation, which
    // the count request goes without.
    Json body = audienceBody();
    body["message"] = json::toStd(message);
    body["confirm"] = true;
    // The request and the lookup hold the ApiClient and the shared history, not the page, so
    // neither reads page members once it has started.
    ApiClient* api = &m_session.api();
    // Shared because sendCampaign() may fill it and findCampaign() reads it afterwards; with
    // separate copies the lookup would miss a history read just before the send.
    const auto before = std::make_shared<Json>(campaignsBefore());
    co_await actions().run({.request = [api, before, body] {
                                return sendCampaign(*api, before, [api, body] { return api->post(campaignsPath, body); });
                            },
                            .successText = QStringLiteral("کمپین در صف ارسال قرار گرفت."),
                            .preferAnswerMessage = true,
                            .lookup = [api, before] { return findCampaign(*api, before, isAudienceCampaign); },
                            .writeKey = campaignKey,
                            .sent = body});
}

OwnedTask<> SmsMarketingPage::uploadCampaign()
{
    if (actions().isBusy())
        co_return;
    // Declared outside the try block because the file is needed after it; it stays empty when
    // nothing was picked, and the upload then ends without a message.
    std::optional<PickedFile> file;
    try {
        file = co_await pickUploadFile(QStringLiteral("Lists"),
                                       {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("txt")},
                                       maxListBytes);
    } catch (const std::exception& e) {
        // The plugin's own message is shown when there is one, else a general text with the
        // exception's.
        showSnack(pluginFailureMessage(e).value_or(QStringLiteral("خواندن فایل ناموفق بود: ") + QString::fromUtf8(e.what())));
        co_return;
    }
    if (!file)
        co_return;
    // The page stays busy from the count through the user's answer to the campaign.
    const BusyScope busy = actions().hold();
    // The page may have become busy while the file picker was open; the check at the top cannot
    // know that.
    if (!busy)
        co_return;
    // These options are reused for the campaign below, so the bytes that were counted are the
    // bytes that are sent, even if the file on disk changes in between.
    MultipartOptions preview;
    preview.bytes = file->bytes;
    preview.filename = file->name;
    // The held scope is passed along because the page is already busy through it; a run without it
    // would meet that busy state.
    const std::optional<Json> counted = co_await actions().run(
        {.request = [this, preview] {
             return m_session.api().postMultipart(QStringLiteral("/sms-wallet/campaigns/preview"), QStringLiteral("file"), preview);
         },
         .reload = false},
        busy);
    // Without a count there is nothing to confirm, so no campaign follows.
    if (!counted)
        co_return;
    const qint64 count = sms::wholeNumber(json::field(json::field(*counted, "data"), "valid_count"));
    {
        ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("fileCampaignDialog"), QStringLiteral("تأیید کمپین از فایل اکسل")));
        ui::rightToLeftDialog(dialog.get());
        QLabel* text = dialog->addText(QStringLiteral("تعداد شماره‌های معتبر در فایل: ") + AppFormatters::integer(count)
                                       + QStringLiteral("\nپیام‌ها از درگاه اختصاصی فروشگاه شما ارسال خواهند شد."));
        text->setObjectName(QStringLiteral("fileCountText"));
        AppDialogActions* buttons = dialog->addConfirmActions(QStringLiteral("ارسال"));
        buttons->cancelButton()->setText(QStringLiteral("انصراف"));
        dialog->finishButtons();
        if (co_await dialog.exec() != QDialog::Accepted)
            co_return;
    }
    // A copy with the confirmation added. Multipart fields are text, hence "1" where the JSON body
    // of an audience campaign has true.
    MultipartOptions options = preview;
    options.fields.append({QStringLiteral("confirm"), QStringLiteral("1")});
    // The message is optional here, unlike in an audience campaign: a blank one is left out of the
    // fields.
    const QString message = m_message->toPlainText().trimmed();
    if (!message.isEmpty())
        options.fields.append({QStringLiteral("message"), message});
    ApiClient* api = &m_session.api();
    const auto before = std::make_shared<Json>(campaignsBefore());
    // Matches on kind and file name, the two things known about the record in advance. An older
    // campaign from a file of the same name matches too, which is why findCampaign() looks only at
    // records new since the history.
    const answer::Match fromThisFile = [name = options.filename](const Json& campaign) {
        return !isAudienceCampaign(campaign) && json::text(campaign, "source_filename") == name;
    };
    // The record of what was sent holds a hash of the bytes next to the name, so an edited file
    // under an old name differs from the earlier request without the whole content being kept.
    co_await actions().run({.request = [api, before, options] {
                                return sendCampaign(*api, before,
                                                    [api, options] { return api->postMultipart(campaignsPath, QStringLiteral("file"), options); });
                            },
                            .successText = QStringLiteral("کمپین در صف ارسال قرار گرفت."),
                            .lookup = [api, before, fromThisFile] { return findCampaign(*api, before, fromThisFile); },
                            .writeKey = campaignKey,
                            .sent = Json{{"file", options.filename.toStdString()},
                                         {"content", QCryptographicHash::hash(options.bytes.value_or(QByteArray()), QCryptographicHash::Sha1).toHex().toStdString()},
                                         {"message", message.toStdString()}}},
                           busy);
}

OwnedTask<> SmsMarketingPage::downloadSample()
{
    // Holds the page busy through the download, the save dialog and the write; the scope ends the
    // hold on each way out, exceptions included.
    const BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    try {
        // Downloaded before a path is asked for, so the user does not choose a place for a file
        // that then fails to arrive.
        const QByteArray bytes = co_await m_session.api().getBytes(QStringLiteral("/sms-wallet/campaigns/sample"));
        const QString path = co_await pickSavePath();
        // A cancelled save dialog says nothing.
        if (path.isEmpty())
            co_return;
        writeFile(path, bytes);
        showSnack(QStringLiteral("فایل نمونه اکسل ذخیره شد."));
    } catch (const ApiException& e) {
        // An API failure shows its message alone; a failed picker or write gets the prefix below.
        showSnack(e.message());
    } catch (const std::exception& e) {
        showSnack(QStringLiteral("ذخیره فایل نمونه ناموفق بود: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace orvanta::sms
