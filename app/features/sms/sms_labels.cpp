/*
 * Turns raw values of the SMS wallet's JSON into the texts and lists that pages show, and turns
 * typed text into values a request can carry. The kind and status labels share one pattern: null
 * gives a placeholder, a known key gives its Persian label, and an unknown key comes back
 * unchanged, so it still shows. Fixed tables are built once and handed out by reference, while the
 * filter chips are rebuilt at each call because one label follows the language. Input that cannot
 * be parsed comes back as an empty optional, or as 0 from wholeNumber().
 */
#include "features/sms/sms_labels.h"

#include "core/l10n/app_formatters.h"

namespace orvanta::sms {

QString kindLabel(const Json& kind)
{
    if (kind.is_null())
        return QStringLiteral("—");
    // Keys are matched exactly, case included. The table is static, so the labels are built on the
    // first call and do not follow a later language change.
    static const QList<Choice> kinds{
        {QStringLiteral("topup"), QStringLiteral("شارژ")},
        {QStringLiteral("order_confirmed"), QStringLiteral("تأیید سفارش")},
        {QStringLiteral("order_paid"), QStringLiteral("پرداخت سفارش")},
        {QStringLiteral("order_fulfilled"), QStringLiteral("ارسال سفارش")},
        {QStringLiteral("order_tracking"), QStringLiteral("کد رهگیری")},
        {QStringLiteral("order_manual"), QStringLiteral("پیامک دستی")},
        {QStringLiteral("marketing"), QStringLiteral("بازاریابی")},
        {QStringLiteral("ig_abandoned_cart"), QStringLiteral("سبد رهاشده اینستا")},
        {QStringLiteral("ig_form_incomplete"), QStringLiteral("فرم ناتمام اینستا")},
        {QStringLiteral("ai_assistant"), QStringLiteral("دستیار هوشمند")},
        {QStringLiteral("ai_assistant_audio"), QStringLiteral("دستیار هوشمند (ویس)")},
    };
    const QString value = json::text(kind);
    for (const Choice& k : kinds) {
        if (k.key == value)
            return k.label;
    }
    // A kind without an entry is shown by its own key rather than hidden.
    return value;
}

QString transactionTitle(const Json& transaction)
{
    // An empty "kind_label" counts as none, so the title does not end up blank while the kind can
    // still name it.
    const QString label = json::text(transaction, "kind_label");
    return label.isEmpty() ? kindLabel(json::field(transaction, "kind")) : label;
}

QString transactionSign(const Json& transaction)
{
    return json::text(transaction, "type") == QLatin1String("credit") ? QStringLiteral("+") : QStringLiteral("-");
}

// The keys must stay in step with transactionQuery(): "debit" and "credit" go out as a type, any
// other non-empty key as a kind group.
QList<Choice> transactionFilters()
{
    // The smart assistant's chip follows the language.
    return {
        {QString(), QStringLiteral("همه")},
        {QStringLiteral("debit"), QStringLiteral("ارسال")},
        {QStringLiteral("credit"), QStringLiteral("شارژ")},
        {QStringLiteral("order"), QStringLiteral("سفارش")},
        {QStringLiteral("marketing"), QStringLiteral("بازاریابی")},
        {QStringLiteral("instagram"), QStringLiteral("اینستاگرام")},
        {QStringLiteral("ai"), AppFormatters::isFa() ? QStringLiteral("دستیار هوشمند") : QStringLiteral("Smart assistant")},
    };
}

// "credit" gives per_page=30 and type=credit, "order" gives per_page=30 and kind_group=order, and
// "" gives per_page=30 alone.
Query transactionQuery(const QString& filter)
{
    Query query{{QStringLiteral("per_page"), QStringLiteral("30")}};
    if (filter == QLatin1String("debit") || filter == QLatin1String("credit"))
        query.append({QStringLiteral("type"), filter});
    else if (!filter.isEmpty())
        query.append({QStringLiteral("kind_group"), filter});
    return query;
}

QString topupStatusLabel(const Json& status)
{
    if (status.is_null())
        return QStringLiteral("—");
    const QString value = json::text(status);
    if (value == QLatin1String("paid"))
        return QStringLiteral("پرداخت‌شده");
    if (value == QLatin1String("pending"))
        return QStringLiteral("در انتظار");
    if (value == QLatin1String("failed"))
        return QStringLiteral("ناموفق");
    return value;
}

// The list is static, so the returned reference stays valid after the call.
const QList<Choice>& providers()
{
    static const QList<Choice> list{
        {QStringLiteral("orvanta"), QStringLiteral("کیف پول اروانتا (شارژ بسته پلتفرم)")},
        {QStringLiteral("kavenegar"), QStringLiteral("کاوه‌نگار (Kavenegar)")},
        {QStringLiteral("ippanel"), QStringLiteral("فراز اس‌ام‌اس / IPPanel / ملی‌پیامک")},
        {QStringLiteral("sms_ir"), QStringLiteral("سامانه SMS.ir اختصاصی")},
    };
    return list;
}

// Shorter names than the labels of providers(). "orvanta" has no case and would come back as the
// bare key; the campaign page asks only when a custom gateway is active, which rules it out.
QString providerBrand(const QString& provider)
{
    if (provider == QLatin1String("kavenegar"))
        return QStringLiteral("کاوه‌نگار");
    if (provider == QLatin1String("ippanel"))
        return QStringLiteral("فراز اس‌ام‌اس (IPPanel)");
    if (provider == QLatin1String("sms_ir"))
        return QStringLiteral("SMS.ir");
    return provider;
}

const QList<Choice>& dispatchModes()
{
    static const QList<Choice> list{
        {QStringLiteral("fallback_safir_then_sms"), QStringLiteral("اول سفیر بله، در صورت عدم تحویل پیامک (پیشنهادی)")},
        {QStringLiteral("both_safir_and_sms"), QStringLiteral("ارسال همزمان: سفیر بله و پیامک موازی با هم")},
        {QStringLiteral("safir_only"), QStringLiteral("فقط سفیر بله (پیامک ارسال نشود)")},
        {QStringLiteral("sms_only"), QStringLiteral("فقط پیامک (بدون سفیر بله)")},
    };
    return list;
}

const QList<Choice>& orderStatusModes()
{
    static const QList<Choice> list{
        {QStringLiteral("fallback_only"), QStringLiteral("فقط اگر پیام کانال نرسید")},
        {QStringLiteral("always"), QStringLiteral("همیشه پیامک بفرست")},
    };
    return list;
}

// Each entry describes its variables twice: as numbered tokens for Kavenegar and as named
// variables for the others. The order can differ between the two: for order_tracking, token is the
// tracking code, but the named list starts with order_id.
const QList<PatternField>& patternFields()
{
    static const QString orderVars = QStringLiteral("token: شماره سفارش، token2: نام فروشگاه");
    static const QList<PatternField> list{
        {QStringLiteral("order_confirmed"), QStringLiteral("کد پترن ثبت سفارش جدید"), orderVars, QStringLiteral("order_id, store")},
        {QStringLiteral("order_paid"), QStringLiteral("کد پترن پرداخت موفق سفارش"), orderVars, QStringLiteral("order_id, store")},
        {QStringLiteral("order_fulfilled"), QStringLiteral("کد پترن ارسال / تحویل مرسوله"), orderVars, QStringLiteral("order_id, store")},
        {QStringLiteral("order_tracking"), QStringLiteral("کد پترن کد رهگیری پستی"),
         QStringLiteral("token: کد رهگیری، token2: شماره سفارش، token3: نام فروشگاه"), QStringLiteral("order_id, tracking_code, store")},
        {QStringLiteral("loyalty_cashback"), QStringLiteral("کد پترن شارژ کشبک باشگاه مشتریان"), QStringLiteral("token: مبلغ کشبک، token2: نام فروشگاه"),
         QStringLiteral("amount, store")},
        {QStringLiteral("loyalty_expiry"), QStringLiteral("کد پترن هشدار انقضای اعتبار"),
         QStringLiteral("token: مبلغ مانده، token2: تاریخ انقضا، token3: نام فروشگاه"), QStringLiteral("amount, expires_at, store")},
        {QStringLiteral("referral_reward"), QStringLiteral("کد پترن پاداش معرفی دوستان"),
         QStringLiteral("token: مبلغ پاداش، token2: نام دوست، token3: نام فروشگاه"), QStringLiteral("amount, friend, store")},
    };
    return list;
}

std::optional<qint64> parseAmount(const QString& text)
{
    // Digits are converted first so that the checks below need to know only ASCII. "۱۲٬۵۰۰"
    // becomes "12500". Separators are dropped wherever they stand, so the grouping itself is not
    // checked: "1,2,3" reads as 123.
    QString ascii = AppFormatters::toEnDigits(text.trimmed());
    // Thousands separators: ASCII comma, Arabic thousands separator and comma, spaces.
    for (const QChar separator : {QChar(u','), QChar(0x066C), QChar(0x060C), QChar(u' '), QChar(0x00A0), QChar(0x202F)})
        ascii.remove(separator);
    // At most 15 characters, a sign included, which keeps the value far inside the range of
    // qint64.
    if (ascii.isEmpty() || ascii.size() > 15)
        return std::nullopt;
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        const QChar c = ascii.at(i);
        // A sign counts only in first place and with something after it: "-500" parses as -500,
        // while "-" alone is refused. Whether a negative amount makes sense is left to the caller.
        const bool sign = i == 0 && (c == u'+' || c == u'-') && ascii.size() > 1;
        // Refuses the whole text at the first other character, so "12.5" gives none instead of 12.
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = ascii.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The minimum itself is allowed: with 10000, "10,000" gives no error and "9,999" names the
// minimum. Text that does not parse gets the other message, since there is no amount to compare.
QString customAmountError(const QString& text, qint64 minimum)
{
    const std::optional<qint64> amount = parseAmount(text);
    if (!amount)
        return QStringLiteral("مبلغ معتبر وارد کنید.");
    if (*amount < minimum)
        return QStringLiteral("حداقل مبلغ شارژ ") + AppFormatters::integer(minimum) + QStringLiteral(" تومان است.");
    return {};
}

std::optional<QUrl> paymentLink(const Json& answer)
{
    const QString text = json::text(json::field(answer, "data"), "payment_url").trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it, so a damaged link ends as none.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A host is required as well as the scheme: a relative path such as "/pay" has neither and is
    // refused.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

QString testMobile(const QString& typed)
{
    return AppFormatters::toEnDigits(typed.trimmed());
}

// 12.9 gives 12. A result of 0 can mean a real zero, an absent value or one that cannot be
// truncated to a whole number; callers cannot tell these apart.
qint64 wholeNumber(const Json& value)
{
    const std::optional<double> number = json::number(value);
    if (!number)
        return 0;
    return json::truncated(*number).value_or(0);
}

QString campaignStatusLabel(const Json& status)
{
    if (status.is_null())
        return QStringLiteral("نامشخص");
    const QString value = json::text(status);
    if (value == QLatin1String("pending"))
        return QStringLiteral("در صف");
    if (value == QLatin1String("processing"))
        return QStringLiteral("در حال ارسال");
    if (value == QLatin1String("completed"))
        return QStringLiteral("تکمیل شده");
    if (value == QLatin1String("failed"))
        return QStringLiteral("ناموفق");
    return value;
}

QString campaignTitle(const Json& campaign)
{
    const Json& file = json::field(campaign, "source_filename");
    // Any file name that is not null decides the title, before the target type is looked at.
    if (!file.is_null())
        return json::text(file);
    return json::text(campaign, "target_type") == QLatin1String("audience") ? QStringLiteral("کمپین مخاطبان فروشگاه")
                                                                            : QStringLiteral("کمپین پیامکی");
}

QList<Choice> tierChoices(const Json& tiers)
{
    QList<Choice> list;
    // Anything but an array is walked as an empty one, so the result is an empty list rather than
    // an error.
    for (const Json& tier : tiers.is_array() ? tiers : Json::array()) {
        // The trimmed "key" names the tier; "slug" stands in only when that is blank.
        QString key = json::text(tier, "key").trimmed();
        if (key.isEmpty())
            key = json::text(tier, "slug").trimmed();
        // "any" is the page's own value for no tier filter, so a tier with that key would be
        // mistaken for it.
        if (key.isEmpty() || key == QLatin1String("any"))
            continue;
        QString name = json::text(tier, "name");
        const QString label = QStringLiteral("سطح: ") + (name.isEmpty() ? key : name);
        // A repeated key updates the earlier entry: silver, gold, silver gives two entries, silver
        // first with the label of its last record. Keys thus stay unique, which the lookup by key
        // in the tier box relies on.
        auto it = std::find_if(list.begin(), list.end(), [&](const Choice& c) { return c.key == key; });
        if (it != list.end())
            it->label = label;
        else
            list.append({key, label});
    }
    return list;
}

} // namespace orvanta::sms
