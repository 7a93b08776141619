#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// The smart assistant's settings as the page edits them: personas, the A/B
// test, sales rules, working hours and the keyword rules.
namespace orvanta::engage {

inline constexpr int maxPersonas = 3;
inline constexpr int maxKeywords = 30;
inline constexpr int maxInstructions = 2000;

struct Persona
{
    QString id = QStringLiteral("default");
    QString name;
    QString tone = QStringLiteral("friendly");
    QString instructions;
    QStringList forbiddenTopics;
    static Persona fromJson(const Json& json);
    Json toJson() const;
    // The name shown in lists: the trimmed name, else the id.
    QString shownName() const;
};

struct AssistantSettings
{
    bool enabled = false;
    bool allowAudioReplies = true;
    QString activePersonaId = QStringLiteral("default");
    QList<Persona> personas;
    bool abEnabled = false;
    QString personaAId = QStringLiteral("default");
    QString personaBId = QStringLiteral("default");
    double trafficBPercent = 50;
    bool allowCheckoutHandoff = true;
    int maxProductSuggestions = 3;
    bool hoursEnabled = false;
    QList<int> days{6, 0, 1, 2, 3};
    QString start = QStringLiteral("10:00");
    QString end = QStringLiteral("18:00");
    QString outsideMessage;
    QStringList escalationKeywords;
    bool humanApprovalEnabled = false;
    QStringList approvalKeywords;
    int humanIdleResumeMinutes = 30;

    // Reads a settings record; a value of the wrong JSON kind throws the
    // unreadable-answer failure.
    static AssistantSettings fromJson(const Json& settings);
    Json toJson() const;

    // The persona that answers: the one of activePersonaId, else the first; -1 when none.
    int activeIndex() const;
    // Adds "شخصیت N" and makes it active; false at the limit.
    bool addPersona(qint64 nowMillis);
    // Removes a persona (never the last); the ids that named it move to the first remaining.
    bool removePersona(const QString& id);
    // Selecting adds the day; deselecting removes it unless it is the last; kept sorted.
    void toggleDay(int day, bool selected);
};

// Instructions of a template key ("fashion", "mobile", "service"; anything else "faq").
QString templateText(const QString& key);
// "HH:mm" parts of a stored time; the hour falls back to `fallbackHour`.
std::pair<int, int> timeParts(const QString& text, int fallbackHour);
QString timeText(int hour, int minute);

} // namespace orvanta::engage
