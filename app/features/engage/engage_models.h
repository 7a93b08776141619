#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The records of the start menu and showcase page: start-menu buttons and
// their action payloads, showcase packs, lead forms, story actions and the
// answers customers gave to the forms. Readers throw the unreadable-answer
// failure on a record of the wrong shape, so a load applies all or nothing.
namespace orvanta::engage {

inline const QString vitrinePrefix = QStringLiteral("vitrine:send:");
inline const QString formPrefix = QStringLiteral("form:start:");
inline constexpr int maxQuestions = 4;
inline constexpr int maxMenuItems = 5;
inline constexpr int maxFormFields = 10;
inline constexpr int maxPackProducts = 10;

// A pack or a form as the action pickers list it.
struct NamedId
{
    QString id;
    QString name;
};

// ---- Action payloads of start-menu buttons.
// "order", "track", "vitrine", "form" or "text".
QString payloadKind(const QString& payload);
// The payload of an editor's choice; none for a showcase or form action
// without a chosen id (the editor says why instead of storing a button that
// sends nothing).
std::optional<QString> payloadFromKind(const QString& kind, const QString& text, const QString& formId, const QString& vitrineId);
// How the tab's lists name a payload.
QString actionLabel(const QString& payload, const QList<NamedId>& vitrines, const QList<NamedId>& forms);
// The editor label of a kind.
QString kindLabel(const QString& kind);
QStringList payloadKinds();

struct IceQuestion
{
    QString id = QStringLiteral("ib");
    QString title;
    QString payload;
    static IceQuestion fromJson(const Json& json);
    Json toJson() const;
};

struct MenuItem
{
    QString id = QStringLiteral("pm");
    QString type = QStringLiteral("postback");
    QString title;
    std::optional<QString> payload;
    std::optional<QString> url;
    static MenuItem fromJson(const Json& json);
    Json toJson() const;
};

struct MessengerProfile
{
    bool iceEnabled = false;
    QList<IceQuestion> questions;
    bool menuEnabled = false;
    QList<MenuItem> items;
    bool lastSyncOk = false;
    QString lastSyncError;
    static MessengerProfile fromData(const Json& data);
    // The PUT body: both lists whole, also with a switch off.
    Json body() const;
};

// ---- Showcase packs.
struct Vitrine
{
    QString id = QStringLiteral("vit");
    QString name;
    QList<qint64> productIds;
    QStringList productNames;
    std::optional<QString> introText;
    bool enabled = true;
    static Vitrine fromJson(const Json& json);
    Json toJson() const;
};
QList<Vitrine> vitrinesFromData(const Json& data);
Json vitrinesBody(const QList<Vitrine>& packs);

// One product row of the pack editor.
struct PackRow
{
    qint64 id = 0;
    QString name;
    QString imageUrl;
    std::optional<double> minPrice;
};
QList<PackRow> rowsOf(const Vitrine& pack);
// The rows after the picker: kept rows stay in their order with their data,
// new products follow in the picker's order; unticked ones go.
QList<PackRow> mergePicked(const QList<PackRow>& rows, const Json& pickedProducts);

// ---- Lead forms.
struct FormField
{
    QString id = QStringLiteral("f");
    QString label;
    QString type = QStringLiteral("text");
    QStringList options;
    bool required = true;
    static FormField fromJson(const Json& json);
    Json toJson() const;
};

struct FormDef
{
    QString id = QStringLiteral("form");
    QString name;
    QStringList keywords;
    std::optional<QString> introText;
    std::optional<QString> thankYouText;
    QList<FormField> fields;
    bool enabled = true;
    QString postActionType = QStringLiteral("none");
    std::optional<QString> postActionVitrineId;
    std::optional<QString> postActionDiscountCode;
    bool notifyHuman = true;
    static FormDef fromJson(const Json& json);
    Json toJson() const;
};
QList<FormDef> formsFromData(const Json& data);
Json formsBody(const QList<FormDef>& forms);

// The question list of the form editor with the question open in its
// question editor (none: closed; -1: a new question).
struct QuestionEditing
{
    QList<FormField> fields;
    std::optional<int> open;
    void moveUp(int index);
    void moveDown(int index);
    void remove(int index);
    // Applies the question editor; false (nothing changes) for an empty label
    // or a choice without options. An edited question keeps its id; every
    // applied question is required.
    bool apply(const QString& label, const QString& type, const QString& optionsText, qint64 nowMillis);
};

// Splits at runs of commas, Arabic commas and line feeds, trims, drops empty
// pieces; duplicates stay. limit > 0 keeps only the first `limit`.
QStringList splitKeywords(const QString& text, int limit = 0);
QString joinKeywords(const QStringList& keywords);

// ---- Story replies.
struct StoryAction
{
    QString type = QStringLiteral("none");
    std::optional<QString> text;
    std::optional<QString> vitrineId;
    std::optional<QString> formId;
    QStringList keywords;
    bool requireFollow = false;
    std::optional<QString> followRequiredText;
    static StoryAction fromJson(const Json& json);
    Json toJson() const;
};

struct StorySettings
{
    bool enabled = false;
    StoryAction onReply;
    StoryAction onMention;
    static StorySettings fromData(const Json& data);
    Json body() const;
};

// ---- Form submissions.
Json submissionsFromAnswer(const Json& data);
bool submissionPasses(const Json& submission, const QString& formFilter, const QString& query);
// The CSV of all submissions; the first two column names in the language given.
QString submissionsCsv(const Json& submissions, bool persian);
QString submissionTitle(const Json& submission, bool persian);

} // namespace orvanta::engage
