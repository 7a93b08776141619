/*
 * Builds the step lists that the onboarding controller plays, in the order they are shown. Each
 * step has an id, a title, a text and optionally the key of the element it points at; steps with
 * std::nullopt have no target and serve as a welcome or a closing word. The keys come from the
 * page, so nothing here depends on its widgets.
 */
#include "core/widgets/onboarding_tours.h"

namespace orvanta {

QList<OnboardingStep> buildChannelsOnboardingSteps(ChannelsFocus focus, const ChannelsOnboardingKeys& keys)
{
    switch (focus) {
    case ChannelsFocus::telegram:
        return {
            {QStringLiteral("welcome"), QStringLiteral("ربات تلگرام"),
             QStringLiteral("در این بخش ربات فروش تلگرام را پیکربندی می\u200Cکنید."), std::nullopt},
            {QStringLiteral("connection"), QStringLiteral("وضعیت اتصال بات"),
             QStringLiteral("اینجا می\u200Cبینید بات تلگرام متصل است یا نه و نام کاربری آن نمایش داده می\u200Cشود."),
             keys.connection},
            {QStringLiteral("connect"), QStringLiteral("اتصال بات"),
             QStringLiteral("توکن BotFather را وارد کنید تا ربات فروشگاه فعال شود."), keys.connect},
            {QStringLiteral("payment"), QStringLiteral("پرداخت و چکاوت"),
             QStringLiteral("روش\u200Cهای پرداخت، کد تخفیف، آدرس و کارت\u200Cبه\u200Cکارت را از اینجا تنظیم کنید."), keys.payment},
        };
    case ChannelsFocus::wordpress:
        // The two tours share the keys struct but use different members: this one reads apiKey and
        // syncLogs, the Telegram one connection, connect and payment.
        return {
            {QStringLiteral("welcome_wp"), QStringLiteral("فروشگاه وب"),
             QStringLiteral("دو تب دارید: «وردپرس / ووکامرس» با پلاگین، و «فروشگاه\u200Cسازها» برای میکسین، شاپفا، پرتال و سازیتو."),
             std::nullopt},
            {QStringLiteral("api_key"), QStringLiteral("کلید API"),
             QStringLiteral("پلاگین اروانتا را از سایت orvanta.ir دانلود کنید، سپس اینجا یک کلید API بسازید و آن را همراه "
                            "با آدرس Hub در تنظیمات پلاگین وردپرس وارد کنید."),
             keys.apiKey},
            {QStringLiteral("sync_logs"), QStringLiteral("لاگ همگام\u200Cسازی"),
             QStringLiteral("نتیجه همگام\u200Cسازی محصولات و سفارش\u200Cها اینجا نمایش داده می\u200Cشود."), keys.syncLogs},
        };
    case ChannelsFocus::bale:
    // Listed by name rather than under a default, so that compilers can warn when a new focus is
    // not handled.
    case ChannelsFocus::instagram:
        break;
    }
    // The controller ignores a start with no steps, so a page may pass this list on without
    // checking it.
    return {};
}

QList<OnboardingStep> buildInstagramHomeOnboardingSteps(bool includeAutomation, const InstagramHomeOnboardingKeys& keys)
{
    QList<OnboardingStep> steps{
        {QStringLiteral("welcome"), QStringLiteral("خانه اینستا"),
         QStringLiteral("این صفحه وضعیت اتصال و کارهای امروز را نشان می\u200Cدهد. ابزارها (اینباکس، کلیدواژه، کامنت و …) از "
                        "منوی «اینستاگرام» باز می\u200Cشوند."),
         std::nullopt},
        {QStringLiteral("status"), QStringLiteral("اتصال حساب"),
         QStringLiteral("اول اینستاگرام را وصل کنید. تا وقتی متصل نباشد اتوماسیون و اینباکس کار نمی\u200Cکنند."), keys.status},
        {QStringLiteral("work"), QStringLiteral("کار امروز"),
         QStringLiteral("سفارش\u200Cهای پرداخت\u200Cنشده، ارسال\u200Cنشده و دایرکت\u200Cهای بدون پاسخ را از اینجا سریع باز کنید."), keys.work},
    };
    // Added between the fixed steps and the closing one, so that the order holds in both cases: 5
    // steps with it, 4 without. When it is left out, keys.automation is not read.
    if (includeAutomation) {
        steps.append({QStringLiteral("automation"), QStringLiteral("خلاصه اتوماسیون"),
                      QStringLiteral("روشن/خاموش بودن خرید در دایرکت، کلیدواژه، کامنت و بقیه را اینجا ببینید؛ با لمس هر "
                                     "ردیف همان صفحه باز می\u200Cشود. لیست کامل در منوی اینستاگرام است."),
                      keys.automation});
    }
    steps.append({QStringLiteral("finish"), QStringLiteral("تمام"),
                  QStringLiteral("هر وقت خواستید از آیکون راهنما دوباره این تور را ببینید."), std::nullopt, true});
    return steps;
}

} // namespace orvanta
