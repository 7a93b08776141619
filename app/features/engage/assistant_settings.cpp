/*
 * Converts the assistant's settings between the JSON record and the structs the page edits, and
 * holds the rules for changing them. Reading goes through small helpers that treat null as absent
 * and throw on a wrong kind, then clamps numbers and fills defaults, so a loaded record has at
 * least one persona and one working day. Writing trims texts and cuts the keyword lists. The
 * editing methods work on the struct in memory and keep the ids that point at personas, and the
 * day list, consistent. The time helpers at the end turn stored times into numbers and back.
 */
#include "features/engage/assistant_settings.h"

#include "core/api/answer_reader.h"
#include "features/engage/engage_models.h"

#include <algorithm>
#include <cmath>

namespace orvanta::engage {

namespace {

// Null counts as an empty object, so callers can read nested fields without checking first. The
// result refers into the parent or to the shared static, which is why the empty value is static
// and why the parent must outlive the reference.
const Json& settingObject(const Json& parent, const char* key)
{
    static const Json empty = Json::object();
    const Json& value = json::field(parent, key);
    if (value.is_null())
        return empty;
    if (!value.is_object())
        answer::throwUnreadable();
    return value;
}

// The array counterpart of settingObject: null gives an empty list to loop over, while any other
// kind that is not an array throws.
const Json& settingList(const Json& parent, const char* key)
{
    static const Json empty = Json::array();
    const Json& value = json::field(parent, key);
    if (value.is_null())
        return empty;
    if (!value.is_array())
        answer::throwUnreadable();
    return value;
}

// The fallback replaces null only. Numbers and booleans are passed on to json::text; just objects
// and arrays are refused.
QString settingText(const Json& object, const char* key, const QString& fallback)
{
    const Json& value = json::field(object, key);
    if (value.is_null())
        return fallback;
    if (value.is_object() || value.is_array())
        answer::throwUnreadable();
    return json::text(value);
}

// A number of the record; a value that is no number is malformed.
std::optional<double> settingNumber(const Json& object, const char* key)
{
    const Json& value = json::field(object, key);
    // Absent is kept apart from zero, so that each caller can pick its own default.
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        answer::throwUnreadable();
    return value.get<double>();
}

QStringList nonEmptyTexts(const Json& list)
{
    QStringList out;
    for (const Json& item : list) {
        const QString text = json::text(item);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Starts as an array so that an empty list is written as [] and not as null.
Json textList(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& item : list)
        out.push_back(item.toStdString());
    return out;
}

// Drops the fraction, then limits the result. With fallback 3 and range 1 to 3, 2.9 gives 2, 7
// gives 3, 0.5 gives 1, and a missing value gives 3. The clamp is done on doubles because
// converting a huge double to int first would be undefined.
int truncatedClamp(const std::optional<double>& value, int fallback, int low, int high)
{
    if (!value || !std::isfinite(*value))
        return fallback;
    return int(std::clamp(std::trunc(*value), double(low), double(high)));
}

} // namespace

Persona Persona::fromJson(const Json& json)
{
    Persona persona;
    persona.id = settingText(json, "id", QStringLiteral("default"));
    persona.name = settingText(json, "name", QStringLiteral("پیش‌فرض"));
    persona.tone = settingText(json, "tone", QStringLiteral("friendly"));
    persona.instructions = settingText(json, "custom_instructions", {});
    persona.forbiddenTopics = nonEmptyTexts(settingList(json, "forbidden_topics"));
    return persona;
}

// Writes shownName instead of the raw name, so a persona whose name was left blank is saved under
// its id.
Json Persona::toJson() const
{
    return Json{{"id", id.toStdString()},
                {"name", shownName().toStdString()},
                {"tone", tone.toStdString()},
                {"custom_instructions", instructions.trimmed().toStdString()},
                {"forbidden_topics", textList(forbiddenTopics)}};
}

QString Persona::shownName() const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? id : trimmed;
}

AssistantSettings AssistantSettings::fromJson(const Json& settings)
{
    if (!settings.is_null() && !settings.is_object())
        answer::throwUnreadable();
    AssistantSettings s;
    // Flags are compared, not converted, so a wrong kind does not throw. With == true, only a real
    // true switches the flag on; with != false, as on the next line, the flag stays on unless the
    // record holds a real false.
    s.enabled = json::field(settings, "enabled") == Json(true);
    s.allowAudioReplies = json::field(settings, "allow_audio_replies") != Json(false);
    s.activePersonaId = settingText(settings, "active_persona_id", QStringLiteral("default"));
    // Entries that are not objects are skipped, while a bad field inside an object still throws.
    for (const Json& entry : settingList(settings, "personas"))
        if (entry.is_object())
            s.personas << Persona::fromJson(entry);
    // A record without usable personas gets one, with the id "default", built from the top-level
    // tone and instructions. After this the list is never empty, which removePersona preserves.
    if (s.personas.isEmpty()) {
        Persona legacy;
        legacy.name = QStringLiteral("پیش‌فرض");
        legacy.tone = settingText(settings, "tone", QStringLiteral("friendly"));
        legacy.instructions = settingText(settings, "custom_instructions", {});
        s.personas << legacy;
    }
    const Json& ab = settingObject(settings, "ab_test");
    s.abEnabled = json::field(ab, "enabled") == Json(true);
    // Both test ids default to the active persona, so activePersonaId has to be read before them.
    s.personaAId = settingText(ab, "persona_a_id", s.activePersonaId);
    s.personaBId = settingText(ab, "persona_b_id", s.activePersonaId);
    const std::optional<double> traffic = settingNumber(ab, "traffic_b_percent");
    // The fraction is kept here and rounded only on writing: 37.5 stays 37.5 in memory and is
    // saved as 38.
    s.trafficBPercent = traffic && std::isfinite(*traffic) ? std::clamp(*traffic, 0.0, 100.0) : 50.0;
    const Json& sales = settingObject(settings, "sales");
    s.allowCheckoutHandoff = json::field(sales, "allow_checkout_handoff") != Json(false);
    s.maxProductSuggestions = truncatedClamp(settingNumber(sales, "max_product_suggestions"), 3, 1, 3);
    const Json& hours = settingObject(settings, "hours");
    s.hoursEnabled = json::field(hours, "enabled") == Json(true);
    const Json& windows = settingList(hours, "windows");
    // Only the first window is used, and toJson writes exactly one, so further windows in a record
    // do not survive a save.
    if (!windows.empty() && windows.front().is_object()) {
        const Json& window = windows.front();
        QList<int> days;
        for (const Json& day : settingList(window, "days")) {
            if (!day.is_number())
                continue;
            const double value = std::trunc(day.get<double>());
            // Out-of-range and repeated days are dropped, with the range tested before the
            // conversion to int: [6, 6, 7, 2.5] becomes 6, 2. If nothing remains, the default days
            // stay.
            if (value >= 0 && value <= 6 && !days.contains(int(value)))
                days << int(value);
        }
        if (!days.isEmpty())
            s.days = days;
        s.start = settingText(window, "start", QStringLiteral("10:00"));
        s.end = settingText(window, "end", QStringLiteral("18:00"));
    }
    s.outsideMessage = settingText(hours, "outside_message", {});
    s.escalationKeywords = nonEmptyTexts(settingList(settings, "escalation_keywords"));
    const Json& approval = settingObject(settings, "human_approval");
    s.humanApprovalEnabled = json::field(approval, "enabled") == Json(true);
    s.approvalKeywords = nonEmptyTexts(settingList(approval, "keywords"));
    // The upper limit is one day in minutes: 2000 becomes 1440. Zero is kept, as it is the value
    // of the "Off" chip.
    s.humanIdleResumeMinutes = truncatedClamp(settingNumber(settings, "human_idle_resume_minutes"), 30, 0, 1440);
    return s;
}

Json AssistantSettings::toJson() const
{
    Json personaList = Json::array();
    for (const Persona& persona : personas)
        personaList.push_back(persona.toJson());
    Json dayList = Json::array();
    // An empty list is replaced by the struct's default days, so a window is never written without
    // a day.
    for (int day : days.isEmpty() ? QList<int>{6, 0, 1, 2, 3} : days)
        dayList.push_back(day);
    // Keyword lists are cut to the first maxKeywords entries here, not while editing: of 35
    // keywords, the first 30 are saved. The struct itself is left unchanged.
    return Json{{"enabled", enabled},
                {"allow_audio_replies", allowAudioReplies},
                {"active_persona_id", activePersonaId.toStdString()},
                {"personas", personaList},
                {"ab_test",
                 Json{{"enabled", abEnabled},
                      {"persona_a_id", personaAId.toStdString()},
                      {"persona_b_id", personaBId.toStdString()},
                      {"traffic_b_percent", qRound(trafficBPercent)}}},
                {"sales", Json{{"allow_checkout_handoff", allowCheckoutHandoff}, {"max_product_suggestions", maxProductSuggestions}}},
                {"hours",
                 Json{{"enabled", hoursEnabled},
                      {"timezone", "Asia/Tehran"},
                      {"windows", Json::array({Json{{"days", dayList}, {"start", start.toStdString()}, {"end", end.toStdString()}}})},
                      {"outside_message", outsideMessage.trimmed().toStdString()}}},
                {"escalation_keywords", textList(escalationKeywords.mid(0, maxKeywords))},
                {"human_approval", Json{{"enabled", humanApprovalEnabled}, {"keywords", textList(approvalKeywords.mid(0, maxKeywords))}}},
                {"human_idle_resume_minutes", humanIdleResumeMinutes}};
}

int AssistantSettings::activeIndex() const
{
    for (int i = 0; i < personas.size(); ++i)
        if (personas[i].id == activePersonaId)
            return i;
    return personas.isEmpty() ? -1 : 0;
}

// The id is "p" plus the given time, so nowMillis 5 gives "p5"; ids differ only if the caller
// passes a different time for each persona. The number in the name is the count after adding.
bool AssistantSettings::addPersona(qint64 nowMillis)
{
    if (personas.size() >= maxPersonas)
        return false;
    Persona persona;
    persona.id = QStringLiteral("p") + QString::number(nowMillis);
    persona.name = QStringLiteral("شخصیت ") + QString::number(personas.size() + 1);
    personas << persona;
    activePersonaId = persona.id;
    return true;
}

bool AssistantSettings::removePersona(const QString& id)
{
    if (personas.size() <= 1)
        return false;
    const auto it = std::find_if(personas.begin(), personas.end(), [&](const Persona& p) { return p.id == id; });
    if (it == personas.end())
        return false;
    personas.erase(it);
    // Taken after the erase, so it names a persona that still exists even when the first one was
    // removed.
    const QString first = personas.front().id;
    // Each id is checked on its own, so both sides of the A/B test can end up on the same persona.
    for (QString* ref : {&activePersonaId, &personaAId, &personaBId})
        if (*ref == id)
            *ref = first;
    return true;
}

void AssistantSettings::toggleDay(int day, bool selected)
{
    if (selected && !days.contains(day))
        days << day;
    else if (!selected && days.contains(day) && days.size() > 1)
        days.removeAll(day);
    // Runs even when nothing was added or removed. The order is numeric, so the default 6, 0, 1,
    // 2, 3 becomes 0, 1, 2, 3, 6 after the first call.
    std::sort(days.begin(), days.end());
}

QString templateText(const QString& key)
{
    if (key == u"fashion")
        return QStringLiteral("روی سایز، رنگ و موجودی تمرکز کن. اگر سایز نامشخص است بپرس. ارسال و تعویض را فقط طبق FAQ بگو.");
    if (key == u"mobile")
        return QStringLiteral("بودجه، برند و کاربرد (عکاسی/بازی/روزمره) را بپرس. فقط مدل‌های کاتالوگ با #id پیشنهاد بده؛ مدل جعلی ننویس.");
    if (key == u"service")
        return QStringLiteral("اول بفهم نیاز چیست، بعد زمان/هزینه تقریبی از اطلاعات فروشگاه بگو. قول قطعی بدون داده نده.");
    return QStringLiteral("فقط از سوالات متداول و اطلاعات فروشگاه جواب بده. پیشنهاد محصول نده مگر مشتری صریح بخواهد.");
}

// Hour and minute fall back separately: with fallback 10, "25:30" gives 10:30 and "9" gives 9:00,
// because value(1) returns an empty string when there is no second part.
std::pair<int, int> timeParts(const QString& text, int fallbackHour)
{
    const QStringList parts = text.split(u':');
    bool ok = false;
    int hour = parts.value(0).trimmed().toInt(&ok);
    if (!ok || hour < 0 || hour > 23)
        hour = fallbackHour;
    int minute = parts.value(1).trimmed().toInt(&ok);
    if (!ok || minute < 0 || minute > 59)
        minute = 0;
    return {hour, minute};
}

// Pads each number to two digits, so 9 and 5 give "09:05". It does not check ranges; pickTime
// passes values from a time edit.
QString timeText(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

} // namespace orvanta::engage
