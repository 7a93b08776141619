/*
 * Asks for a category or a question and answer, checks the text, and saves it through the page's
 * PageActions. Each dialog works in two modes, chosen by whether it was given a record: a create
 * is a POST, an edit a PATCH to the record's id. Only a create gets a lookup, which reads the FAQ
 * again and compares it with the list the page knew, to find out whether a create whose answer was
 * lost did arrive. Submitting yields true only when the action returned a value; a field error
 * yields false before anything is sent.
 */
#include "features/helpdesk/faq_dialogs.h"

#include "core/widgets/page_actions.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/session/session_state.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace orvanta::helpdesk {

namespace {

// The id as a path segment. Digits and a minus sign need no escaping, so 42 stays "42".
QString faqIdSegment(qint64 id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
}

// Absent counts as active; only exactly false is off.
bool isActive(const Json& record)
{
    return json::field(record, "is_active") != Json(false);
}

// The key by which the earlier and later lists are compared. Records without a readable id all get
// 0 and so cannot be told apart.
Json idOf(const Json& record)
{
    return Json(json::readId(json::field(record, "id")).value_or(0));
}

// The articles of a category among the categories read; none when it is not there.
Json articlesOf(const Json& categories, qint64 id)
{
    // A list that is null gives an empty result too, the same as a category that is not there;
    // callers who must tell the two apart have to test the list first.
    if (categories.is_array()) {
        for (const Json& category : categories)
            if (category.is_object() && json::readId(json::field(category, "id")) == id && json::field(category, "articles").is_array())
                return json::field(category, "articles");
    }
    return Json::array();
}

// A category whose answer was lost: one of the title sent that the page did
// not list before.
QCoro::Task<std::optional<Json>> findCategory(ApiClient& api, Json before, QString title)
{
    // The arguments are taken by value because they must live in the coroutine's frame across this
    // wait. The lambda below may then refer to the title by reference.
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/faq")));
    const auto isSent = [&](const Json& category) { return answer::sameText(json::field(category, "title"), title); };
    co_return answer::sighting(answer::newSince(before, after, isSent, idOf)).answer();
}

// An article whose answer was lost: one of its category with the question
// and answer sent that the category did not hold before.
QCoro::Task<std::optional<Json>> findArticle(ApiClient& api, Json before, Json sent)
{
    // The category id is read back from the body that was sent, so the create body has to carry
    // it.
    const qint64 category = json::readId(json::field(sent, "faq_category_id")).value_or(0);
    // Without the full earlier list articlesOf would return an empty one, and an old article with
    // the same text would pass for the one just created.
    if (!before.is_array())
        answer::cannotTell();
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/faq")));
    // Both texts have to match: the same question with another answer is a different article.
    const auto isSent = [&](const Json& article) {
        return answer::sameText(json::field(article, "question"), json::text(sent, "question"))
               && answer::sameText(json::field(article, "answer"), json::text(sent, "answer"));
    };
    co_return answer::sighting(answer::newSince(articlesOf(before, category), articlesOf(after, category), isSent, idOf)).answer();
}

} // namespace

// A null category means a new one, and decides the heading, the button's word and whether there is
// an active switch. The known list is kept for the lookup of a create.
FaqCategoryDialog::FaqCategoryDialog(QWidget* parent, SessionState& session, const Json& category, PageActions& actions, Json known)
    : AppDialog(parent, QStringLiteral("faqCategoryDialog"), category.is_null() ? QStringLiteral("دسته جدید") : QStringLiteral("ویرایش دسته"))
    , m_session(session)
    , m_actions(actions)
    , m_known(std::move(known))
    , m_id(category.is_null() ? std::nullopt : json::readId(json::field(category, "id")))
    , m_title(new QLineEdit(json::text(category, "title")))
    , m_fieldError(ui::errorLabel())
{
    ui::rightToLeftDialog(this);
    m_title->setObjectName(QStringLiteral("categoryTitle"));
    followTypedDirection(m_title);
    body()->addWidget(ui::faLabel(QStringLiteral("عنوان دسته"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_title);
    body()->addWidget(m_fieldError);
    // A new category has no switch, so m_active stays null and submit has to test it.
    if (!category.is_null()) {
        m_active = new QCheckBox(QStringLiteral("دسته فعال است"), this);
        m_active->setObjectName(QStringLiteral("categoryActive"));
        m_active->setChecked(isActive(category));
        body()->addWidget(m_active);
    }
    addConfirmActions(category.is_null() ? QStringLiteral("ایجاد") : QStringLiteral("ذخیره"));
    finishButtons();
    // The callback gets the base type; the cast down holds because this dialog sets it on itself.
    setSubmit([](AppDialog* dialog) { return static_cast<FaqCategoryDialog*>(dialog)->submit(); });
    m_title->setFocus();
}

FaqCategoryDialog::~FaqCategoryDialog() = default;

// Checks the title, then sends it and waits for the outcome. The title is trimmed first, so one of
// spaces alone counts as empty and is refused here.
OwnedTask<bool> FaqCategoryDialog::submit()
{
    const QString title = m_title->text().trimmed();
    // Text and visibility are set on each attempt, so a message from an earlier try goes away once
    // the title is filled in.
    m_fieldError->setText(title.isEmpty() ? QStringLiteral("عنوان دسته را وارد کنید.") : QString());
    m_fieldError->setVisible(title.isEmpty());
    if (title.isEmpty()) {
        m_title->setFocus();
        co_return false;
    }
    // An empty path stands for a create from here on. Id 7 gives "/faq/categories/7".
    const QString path = m_id ? QStringLiteral("/faq/categories/") + faqIdSegment(*m_id) : QString();
    // Only an edit sends is_active, as only an edit shows the switch.
    const Json body = m_id ? Json{{"title", json::toStd(title)}, {"is_active", m_active && m_active->isChecked()}}
                           : Json{{"title", json::toStd(title)}};
    // A new category goes out once; an edit is written whole again.
    PageActions::Lookup lookup;
    // The lookup can be needed after the dialog is gone, so it captures the api pointer and copies
    // of the list and title, not the dialog.
    if (path.isEmpty())
        lookup = [api = &m_session.api(), before = m_known, title] { return findCategory(*api, before, title); };
    const std::optional<Json> saved = co_await m_actions.run(
        {.request = [this, path, body] { return path.isEmpty() ? m_session.api().post(QStringLiteral("/faq/categories"), body) : m_session.api().patch(path, body); },
         .reload = false,
         .onFailure = failureHandler(),
         .lookup = std::move(lookup),
         .writeKey = QStringLiteral("faqCategory"),
         .sent = body});
    co_return saved.has_value();
}

// Works like the category dialog, with the category id given apart from the article, since a new
// article has no record to read it from.
FaqArticleDialog::FaqArticleDialog(QWidget* parent, SessionState& session, qint64 categoryId, const Json& article, PageActions& actions,
                                   Json known)
    : AppDialog(parent, QStringLiteral("faqArticleDialog"),
                article.is_null() ? QStringLiteral("پرسش و پاسخ جدید") : QStringLiteral("ویرایش پرسش و پاسخ"))
    , m_session(session)
    , m_actions(actions)
    , m_known(std::move(known))
    , m_categoryId(categoryId)
    , m_id(article.is_null() ? std::nullopt : json::readId(json::field(article, "id")))
    , m_question(new QLineEdit(json::text(article, "question")))
    , m_answer(new QPlainTextEdit(json::text(article, "answer")))
    , m_fieldError(ui::errorLabel())
{
    ui::rightToLeftDialog(this);
    m_question->setObjectName(QStringLiteral("articleQuestion"));
    followTypedDirection(m_question);
    m_answer->setObjectName(QStringLiteral("articleAnswer"));
    // Tab moves on to the next field instead of putting a tab character into the answer.
    m_answer->setTabChangesFocus(true);
    followTypedDirection(m_answer);
    // Caps the answer box at about four lines of its font plus 24 pixels: a line spacing of 20
    // gives 104. Longer answers scroll.
    m_answer->setMaximumHeight(4 * m_answer->fontMetrics().lineSpacing() + 24);
    body()->addWidget(ui::faLabel(QStringLiteral("سؤال"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_question);
    body()->addWidget(ui::faLabel(QStringLiteral("پاسخ کامل"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_answer);
    body()->addWidget(m_fieldError);
    if (!article.is_null()) {
        m_active = new QCheckBox(QStringLiteral("مقاله فعال است"), this);
        m_active->setObjectName(QStringLiteral("articleActive"));
        m_active->setChecked(isActive(article));
        body()->addWidget(m_active);
    }
    addConfirmActions(article.is_null() ? QStringLiteral("ایجاد") : QStringLiteral("ذخیره"));
    finishButtons();
    setSubmit([](AppDialog* dialog) { return static_cast<FaqArticleDialog*>(dialog)->submit(); });
    m_question->setFocus();
}

FaqArticleDialog::~FaqArticleDialog() = default;

// The same course as for a category, but with two required texts.
OwnedTask<bool> FaqArticleDialog::submit()
{
    const QString question = m_question->text().trimmed();
    const QString answer = m_answer->toPlainText().trimmed();
    // One message at a time, the question first: with both fields empty the user is asked for the
    // question, and the focus below goes to that same field.
    const QString missing = question.isEmpty() ? QStringLiteral("متن سؤال را وارد کنید.")
                            : answer.isEmpty() ? QStringLiteral("متن پاسخ را وارد کنید.")
                                               : QString();
    m_fieldError->setText(missing);
    m_fieldError->setVisible(!missing.isEmpty());
    // The cast gives both branches one type; the two field classes are unrelated pointers
    // otherwise.
    if (!missing.isEmpty()) {
        (question.isEmpty() ? static_cast<QWidget*>(m_question) : m_answer)->setFocus();
        co_return false;
    }
    const QString path = m_id ? QStringLiteral("/faq/articles/") + faqIdSegment(*m_id) : QString();
    // A create names its category, which findArticle needs later; an edit leaves it out and sends
    // the switch instead.
    const Json body = m_id ? Json{{"question", json::toStd(question)}, {"answer", json::toStd(answer)}, {"is_active", m_active && m_active->isChecked()}}
                           : Json{{"faq_category_id", m_categoryId}, {"question", json::toStd(question)}, {"answer", json::toStd(answer)}};
    PageActions::Lookup lookup;
    // The whole body goes along, because findArticle compares category, question and answer.
    if (path.isEmpty())
        lookup = [api = &m_session.api(), before = m_known, body] { return findArticle(*api, before, body); };
    const std::optional<Json> saved = co_await m_actions.run(
        {.request = [this, path, body] { return path.isEmpty() ? m_session.api().post(QStringLiteral("/faq/articles"), body) : m_session.api().patch(path, body); },
         .reload = false,
         .onFailure = failureHandler(),
         .lookup = std::move(lookup),
         .writeKey = QStringLiteral("faqArticle"),
         .sent = body});
    co_return saved.has_value();
}

} // namespace orvanta::helpdesk
