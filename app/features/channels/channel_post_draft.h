#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvanta::channels {

// One product text template or call-to-action type: its wire value and label.
struct ChannelPostChoice
{
    QString value;
    QString label;
};

// What the post composer edits, apart from the live text fields, and what it
// sends: the save body as JSON or as a multipart form, the schedule's wire
// form and the checks a save makes first.
struct ChannelPostDraft
{
    static const QString customChannel; // "__custom__"

    QString title;
    QString body;
    QString telegramChat;
    QString baleChat;
    QString buttonText;
    QString buttonLink;
    bool toTelegram = true;
    bool toBale = false;
    std::optional<qint64> productId;
    std::optional<QString> productName;
    std::optional<QString> productImage;
    QString buttonType = QStringLiteral("bot_home");
    std::optional<QString> imageUrl;
    std::optional<QDateTime> scheduledAt;
    bool publishNow = true;

    // The keys an opened post gives the composer.
    static ChannelPostDraft fromPost(const Json& post);

    static const QList<ChannelPostChoice>& templates();
    // The call-to-action types, "buy_product" only with a linked product.
    static QList<ChannelPostChoice> buttonTypes(bool withProduct);
    // The preview's button label for a type ("" for "none").
    QString previewButtonLabel() const;

    // Trimmed, Persian and Arabic digits as ASCII.
    static QString chatId(const QString& typed);
    // http, https and tg links only.
    static bool isAllowedLink(const QString& link);
    // The time as the backend takes it: local wall-clock time without a zone,
    // or UTC with "Z" for a time that came with a zone and was not changed.
    static QString scheduleWire(const QDateTime& when);

    // The first reason a save is refused, checked in order; none to save.
    std::optional<QString> refusal(const QDateTime& now) const;

    // The save body, its keys in order.
    Json saveBody() const;
    // The same as the text fields of a multipart form: lists joined by ",",
    // booleans as words, the custom button as custom_buttons[0][text] and
    // [url], no product_id without a product.
    static QList<std::pair<QString, QString>> formFields(const Json& body);
};

} // namespace orvanta::channels
