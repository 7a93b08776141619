/*
 * Holds the Persian and English wording of the Instagram tools and answers each request with the
 * text for the language in force at that moment. Every method hands two literals, Persian first,
 * to pick, which chooses one and builds a new QString. Nothing is cached, so a screen that keeps a
 * string across a language switch must ask again. Some longer texts repeat the titles of other
 * tools word for word, which ties them to the methods returning those titles.
 */
#include "core/l10n/instagram_copy.h"

#include "core/l10n/app_formatters.h"

namespace orvanta {

namespace {

// Takes plain pointers, so only the chosen text is converted; fromUtf16 gets no length and reads
// up to the terminating zero. Both arguments have the same type, so swapping them would compile
// and show the wrong language.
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

QString InstagramCopy::commentIntro()
{
    // The quoted name repeats keywordReplies() in both languages, so renaming that title means
    // changing this sentence too, or it points to a page that no longer bears the name.
    return pick(u"این صفحه فقط کامنت پست است، نه پیام دایرکت. جواب کلیدواژه داخل چت را از «پاسخ کلیدواژه» تنظیم کنید.",
                u"This page is for post comments, not DMs. Set in-chat keyword replies under \u201CKeyword replies\u201D.");
}

QString InstagramCopy::keywordVsVitrine()
{
    // Each text spans two adjacent literals that the compiler joins, so the space before the break
    // has to sit inside the first one. The quoted page name is the title from menuVitrine().
    return pick(u"این صفحه برای «اگر این کلمه را نوشت» است. بسته ویترین آماده (بدون کلیدواژه؛ برای منوی شروع، استوری یا ارجاع از همین "
                u"پاسخ\u200Cها) را از «منوی شروع و ویترین» بسازید.",
                u"This page is for \u201Cif they typed this word\u201D. Build a ready showcase pack (no keyword; for the start menu, stories, "
                u"or a keyword reply) in \u201CStart menu and showcase\u201D.");
}

QString InstagramCopy::checkoutVsVitrine()
{
    return pick(u"این صفحه خرید کامل در چت است. بسته ویترین و دکمه\u200Cهای شروع چت در «منوی شروع و ویترین» است.",
                u"This page is full checkout in chat. Showcase packs and first-chat buttons live in \u201CStart menu and showcase\u201D.");
}

QString InstagramCopy::switchesInstant()
{
    return pick(u"سوییچ\u200Cها همان لحظه ذخیره می\u200Cشوند. متن\u200Cها، لیست محصول و پیوست\u200Cها با دکمه ذخیره ثبت می\u200Cشوند.",
                u"Switches save immediately. Texts, product lists, and attachments save with the Save button.");
}

QString InstagramCopy::catalogAsVitrine()
{
    return pick(u"منوی خرید کارتی", u"Card shopping menu");
}

QString InstagramCopy::saveLater()
{
    // Unlike switchesInstant(), this says that nothing reaches the server before Save, so the two
    // notes don't fit the same page: a switch that saves at once would contradict it.
    return pick(u"تغییرات تا زدن ذخیره روی سرور نمی\u200Cرود.", u"Changes are not saved on the server until you tap Save.");
}

QString InstagramCopy::formHowToTitle()
{
    return pick(u"چطور فرم را شروع کنم؟", u"How do I start a form?");
}

QString InstagramCopy::vitrineHowToTitle()
{
    return pick(u"چطور ویترین را به مشتری نشان بدهم؟", u"How do I show a showcase to the customer?");
}

QString InstagramCopy::engageIntro()
{
    // Each tool has one line ended by \n, except the last, so no empty line trails the text. The
    // em dashes are typed directly, so like the Persian letters they need this file compiled as
    // UTF-8.
    return pick(u"منوی شروع: دکمه\u200Cهایی که اینستا روی اپ موبایل نشان می\u200Cدهد.\n"
                u"بسته ویترین: چند محصول در یک کارت کشویی — برای منو، استوری یا ارجاع از پاسخ کلیدواژه (بدون کلیدواژه روی بسته).\n"
                u"استوری: جواب خودکار به ریپلای یا منشن.\n"
                u"فرم: گرفتن نام، موبایل و … داخل دایرکت.",
                u"Start menu: buttons Instagram shows in the mobile app.\n"
                u"Showcase pack: several products in a carousel — for the menu, stories, or a keyword reply (no keyword on the pack itself).\n"
                u"Stories: auto-reply to a reply or mention.\n"
                u"Form: collect name, phone, and more in DM.");
}

QString InstagramCopy::formHowToBody()
{
    // A literal holding only \n makes the blank line around the three numbered ways. The numbers
    // are part of the text, in Persian digits for Persian, so a new step has to be numbered by
    // hand in both languages.
    return pick(u"فرم برای گرفتن نام، موبایل و چند سؤال داخل دایرکت است. پاسخ\u200Cها پایین همین صفحه می\u200Cآید.\n"
                u"\n"
                u"۱) در خود فرم یک «کلیدواژه شروع» بگذارید (مثلاً ثبت\u200Cنام) تا با تایپ همان کلمه فرم باز شود.\n"
                u"۲) یا در منوی شروع / منوی ثابت دکمه بسازید → «شروع فرم» → همین فرم را انتخاب کنید → ذخیره.\n"
                u"۳) یا در تب استوری، ریپلای/منشن را به «شروع فرم» وصل کنید.\n"
                u"\n"
                u"آیکون کپی روی هر فرم، دستور شروع را کپی می\u200Cکند. بعد از ذخیره، فرم را یک\u200Cبار در دایرکت تست کنید.",
                u"Forms collect name, phone, and a few questions in DM. Answers appear at the bottom of this page.\n"
                u"\n"
                u"1) Set a start keyword on the form (for example signup) so typing that word opens it.\n"
                u"2) Or add a start-menu / persistent-menu button \u2192 \u201CStart form\u201D \u2192 pick this form \u2192 save.\n"
                u"3) Or in the Stories tab, attach reply/mention to \u201CStart form\u201D.\n"
                u"\n"
                u"The copy icon on each form copies the start command. After saving, test the form once in DM.");
}

QString InstagramCopy::vitrineHowToBody()
{
    // Step 2 repeats the title from keywordReplies() and the closing line the one from checkout(),
    // both without quotation marks, so a search for the quoted form misses them when a title
    // changes.
    return pick(u"ساخت بسته به\u200Cتنهایی کافی نیست؛ باید جایی به آن وصلش کنید. اسم بسته را مشتری تایپ کند، ویترین به\u200Cصورت خودکار نمی\u200Cآید.\n"
                u"\n"
                u"۱) منوی شروع یا منوی ثابت: دکمه بسازید → «ارسال ویترین» → همین بسته را انتخاب کنید → ذخیره.\n"
                u"۲) پاسخ کلیدواژه: قانون بسازید، نوع پاسخ را «ویترین» بگذارید و این بسته را انتخاب کنید (مثلاً کلیدواژه: محصولات).\n"
                u"۳) استوری: در تب استوری، ریپلای/منشن → ارسال ویترین → همین بسته.\n"
                u"\n"
                u"آیکون کپی روی هر بسته، دستور را برای منوی شروع کپی می\u200Cکند. دکمه «سفارش» روی کارت، اگر خرید در دایرکت روشن باشد، چکاوت را شروع می\u200Cکند.",
                u"Creating a pack is not enough; you must attach it somewhere. Typing the pack name does not send it automatically.\n"
                u"\n"
                u"1) Start menu or persistent menu: add a button \u2192 \u201CSend showcase\u201D \u2192 pick this pack \u2192 save.\n"
                u"2) Keyword replies: create a rule, set the reply type to \u201CShowcase\u201D, and pick this pack (for example keyword: products).\n"
                u"3) Stories: in the Stories tab, reply/mention \u2192 send showcase \u2192 this pack.\n"
                u"\n"
                u"The copy icon on each pack copies the start-menu command. The Order button on a card starts checkout if Checkout in DM is on.");
}

} // namespace orvanta
