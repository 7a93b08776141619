#include "core/l10n/instagram_copy.h"

#include "core/l10n/app_formatters.h"

namespace orvanta {

namespace {

QString pick(const char16_t* fa, const char16_t* en)
{
    return QString::fromUtf16(AppFormatters::isFa() ? fa : en);
}

} // namespace

QString InstagramCopy::homeTitle()
{
    return pick(u"خانه اینستا", u"Instagram home");
}

QString InstagramCopy::settingsHub()
{
    return pick(u"تنظیمات اینستاگرام", u"Instagram settings");
}

QString InstagramCopy::connect()
{
    return pick(u"اتصال اینستاگرام", u"Connect Instagram");
}

QString InstagramCopy::keywordReplies()
{
    return pick(u"پاسخ کلیدواژه", u"Keyword replies");
}

QString InstagramCopy::keywordRepliesHint()
{
    return pick(u"اگر مشتری این کلمه را در دایرکت نوشت، همین جواب یا ویترین برود",
                u"When a customer types this word in DM, send this reply or showcase");
}

QString InstagramCopy::commentToDm()
{
    return pick(u"کامنت به دایرکت", u"Comment to DM");
}

QString InstagramCopy::commentToDmHint()
{
    return pick(u"اگر زیر پست این کلمه را کامنت کرد، مشخصات محصول در دایرکت برود",
                u"When someone comments this word on a post, send product details in DM");
}

QString InstagramCopy::manualComments()
{
    return pick(u"پاسخ دستی کامنت", u"Manual comment replies");
}

QString InstagramCopy::manualCommentsHint()
{
    return pick(u"کامنت\u200Cهای هر پست را ببینید و دستی پاسخ عمومی یا دایرکت بدهید",
                u"Browse comments on each post and reply publicly or via private DM");
}

QString InstagramCopy::checkout()
{
    return pick(u"خرید در دایرکت", u"Checkout in DM");
}

QString InstagramCopy::checkoutHint()
{
    return pick(u"مشتری خودش در چت سفارش بدهد؛ محصول، آدرس و پرداخت",
                u"The customer places an order in chat: product, address, and payment");
}

QString InstagramCopy::menuVitrine()
{
    return pick(u"منوی شروع و ویترین", u"Start menu and showcase");
}

QString InstagramCopy::menuVitrineHint()
{
    return pick(u"دکمه\u200Cهای اول چت، بسته ویترین آماده، پاسخ استوری و فرم نام/موبایل",
                u"First-chat buttons, ready showcase packs, story replies, and name/phone forms");
}

QString InstagramCopy::smartAssistant()
{
    return pick(u"دستیار هوشمند", u"Smart assistant");
}

QString InstagramCopy::smartAssistantHint()
{
    return pick(u"پاسخ خودکار با هوش مصنوعی به دایرکت\u200Cهای آزاد", u"AI replies to open Instagram DMs");
}

QString InstagramCopy::keywordVsVitrine()
{
    return pick(u"این صفحه برای «اگر این کلمه را نوشت» است. بسته ویترین آماده (بدون کلیدواژه؛ برای منوی شروع، استوری یا ارجاع از همین پاسخ‌ها) "
                u"را از «منوی شروع و ویترین» بسازید.",
                u"This page is for “if they typed this word”. Build a ready showcase pack (no keyword; for the start menu, stories, or a "
                u"keyword reply) in “Start menu and showcase”.");
}

QString InstagramCopy::commentIntro()
{
    return pick(u"این صفحه فقط کامنت پست است، نه پیام دایرکت. جواب کلیدواژه داخل چت را از «پاسخ کلیدواژه» تنظیم کنید.",
                u"This page is for post comments, not DMs. Set in-chat keyword replies under “Keyword replies”.");
}

} // namespace orvanta
