/*
 * Holds the fixed table of Bale settings sections as a single shared list. It is built on the
 * first call and returned by reference, so callers may keep that reference while the program runs,
 * and the order of the rows is the order they see.
 */
#include "core/bots/bale_sections.h"

namespace orvanta {

const QList<BaleSectionEntry>& baleSectionEntries()
{
    static const QList<BaleSectionEntry> sections{
        {QStringLiteral("payment"), QStringLiteral("payments"), QStringLiteral("پرداخت و چکاوت ربات"),
         QStringLiteral("تلفن، آدرس، کارت، کیف\u200Cپول بله")},
        {QStringLiteral("menu"), QStringLiteral("menu"), QStringLiteral("منوی ثابت"),
         QStringLiteral("برچسب، ترتیب و فعال\u200Cسازی دکمه\u200Cها")},
        {QStringLiteral("texts"), QStringLiteral("notes"), QStringLiteral("متن\u200Cهای ربات"),
         QStringLiteral("پیام\u200Cها و برچسب دکمه\u200Cها")},
        {QStringLiteral("keyboard"), QStringLiteral("grid_view"), QStringLiteral("چیدمان و لیست محصولات"),
         QStringLiteral("تعداد دکمه در ردیف و استایل لیست")},
        {QStringLiteral("home"), QStringLiteral("home"), QStringLiteral("صفحه خانگی"),
         QStringLiteral("بنر و محصولات ورودی ربات")},
        {QStringLiteral("support"), QStringLiteral("support_agent"), QStringLiteral("پشتیبانی"),
         QStringLiteral("تماس، تیکت، FAQ و دکمه ربات")},
        {QStringLiteral("notifications"), QStringLiteral("notifications"), QStringLiteral("اعلان\u200Cها"),
         QStringLiteral("سفارش و واریزی به مدیر")},
        {QStringLiteral("safir"), QStringLiteral("send_to_mobile"), QStringLiteral("سفیر بله (پیام با شماره موبایل)"),
         QStringLiteral("ارسال مستقیم پیام و وضعیت سفارش به مشتریان با شماره موبایل"), false},
        {QStringLiteral("lock"), QStringLiteral("lock"), QStringLiteral("قفل کانال"),
         QStringLiteral("عضویت اجباری قبل از خرید — فقط بله"), false},
    };
    return sections;
}

} // namespace orvanta
