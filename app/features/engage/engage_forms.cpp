// The forms tab: the lead forms, their editor, and the answers customers gave.
#include "features/engage/engage_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/app_sheet_actions.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/form_section_title.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/ui.h"
#include "features/engage/engage_widgets.h"
#include "features/engage/submission_row_delegate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

// Builds and runs the forms tab: it lists the lead forms, edits one in a sheet, saves them and
// shows the answers received. buildFormsTab must run first, because renderForms and
// renderSubmissions fill widgets it stores in members. Row buttons and editForm read the list with
// forms() and hand back a changed copy through setForms. saveForms sends the current list, and on
// success reloadForms fetches forms and answers again and redraws the page. The search and form
// filters work on the answers already held in m_submissions and send no request.
QString fieldKind(const FormField& field)
{
    // A choice field lists its options after the type, when it has some.
    if (field.type == u"choice")
        return field.options.isEmpty() ? tr2(u"انتخابی", u"Choice") : AppFormatters::joined({tr2(u"انتخابی", u"Choice"), joinKeywords(field.options)});
    if (field.type == u"phone")
        return tr2(u"موبایل", u"Phone");
    if (field.type == u"number")
        return tr2(u"عدد", u"Number");
    // Also the answer for any type not tested above, so an unknown type is listed as text.
    return tr2(u"متن", u"Text");
}

} // namespace

// Creates the static parts once and leaves the form rows and the answers to the render methods.
// The returned widget has no parent yet, so the caller must place it.
QWidget* EngagePage::buildFormsTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setSpacing(8);
    m_formsBanner = unsavedBanner(tab);
    column->addWidget(m_formsBanner);
    column->addWidget(howToCard(InstagramCopy::formHowToTitle(), InstagramCopy::formHowToBody(), tab));
    auto* note = ui::mutedLabel(InstagramCopy::saveLater(), ui::TextStyle::bodySmall, tab);
    note->setObjectName(QStringLiteral("formsSaveNote"));
    column->addWidget(note);
    m_formRows = new QVBoxLayout;
    column->addLayout(m_formRows);
    m_forms->bindValue(QStringLiteral("forms"), Json::array());
    auto* add = ui::button(tr2(u"فرم جدید", u"New form"), ui::ButtonKind::tonal, QStringLiteral("add"), tab);
    add->setObjectName(QStringLiteral("newForm"));
    // A negative index makes editForm start a new form.
    connect(add, &QPushButton::clicked, this, [this] { launch(this, editForm(-1)); });
    column->addWidget(add, 0, Qt::AlignLeading);
    auto* save = new ui::BusyButton(tr2(u"ذخیره فرم‌ها", u"Save forms"), ui::ButtonKind::filled, tab);
    save->setObjectName(QStringLiteral("saveForms"));
    m_forms->setSaveButton(save);
    connect(save, &QPushButton::clicked, this, [this] { launch(this, saveForms()); });
    column->addWidget(save, 0, Qt::AlignLeading);

    // Recent submissions.
    column->addSpacing(16);
    auto* header = new QHBoxLayout;
    header->addWidget(ui::label(tr2(u"پاسخ‌های اخیر", u"Recent submissions"), ui::TextStyle::titleMedium, tab), 1);
    m_copyCsv = ui::button(tr2(u"کپی CSV", u"Copy CSV"), ui::ButtonKind::text, QStringLiteral("content_copy"), tab);
    m_copyCsv->setObjectName(QStringLiteral("copyCsv"));
    // The Persian text begins with a right-to-left mark; without it the leading Latin "CSV" could
    // set the whole sentence left to right.
    connect(m_copyCsv, &QPushButton::clicked, this, [this] { copyToClipboard(submissionsCsv(), tr2(u"\u200fCSV کپی شد", u"CSV copied")); });
    header->addWidget(m_copyCsv);
    column->addLayout(header);
    m_submissionFilters = new QWidget(tab);
    auto* filters = new QHBoxLayout(m_submissionFilters);
    filters->setContentsMargins(0, 0, 0, 0);
    m_submissionSearch = new SearchField(QStringLiteral("جستجو در پاسخ‌ها یا مشتریان…"), m_submissionFilters);
    m_submissionSearch->setObjectName(QStringLiteral("submissionSearch"));
    // Filters on each change from the answers in memory. The trimmed query is kept, so spaces at
    // either end do not affect the result.
    connect(m_submissionSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_submissionQuery = text.trimmed();
        renderSubmissions();
    });
    // Clearing the field emits textChanged, so the handler above resets the query and redraws.
    connect(m_submissionSearch, &SearchField::clearRequested, this, [this] { m_submissionSearch->clear(); });
    filters->addWidget(m_submissionSearch, 2);
    m_submissionForm = new QComboBox(m_submissionFilters);
    m_submissionForm->setObjectName(QStringLiteral("submissionForm"));
    m_submissionForm->setToolTip(QStringLiteral("فرم"));
    // `activated` reacts to the user alone. renderSubmissions refills this combo on each run, and
    // a signal that also fired for changes from code would call it again from within itself.
    connect(m_submissionForm, &QComboBox::activated, this, [this] {
        m_submissionFilter = m_submissionForm->currentData().toString();
        renderSubmissions();
    });
    filters->addWidget(m_submissionForm, 1);
    column->addWidget(m_submissionFilters);
    m_submissionList = new RecordListView(tab);
    m_submissionList->setObjectName(QStringLiteral("submissionList"));
    m_submissionList->setRowDelegate(new SubmissionRowDelegate(m_submissionList));
    m_submissionList->setMinimumHeight(420);
    column->addWidget(m_submissionList, 1);
    return tab;
}

// Redraws the list from forms(). The buttons remember each row's position at this moment, so the
// rows have to be drawn again whenever the order or number of forms changes.
void EngagePage::renderForms()
{
    m_formsBanner->setVisible(m_forms->isDirty());
    // The note says what the banner says: one of them at a time.
    findChild<QLabel*>(QStringLiteral("formsSaveNote"))->setVisible(!m_forms->isDirty());
    const QList<FormDef> list = forms();
    clearLayout(m_formRows);
    for (int i = 0; i < list.size(); ++i) {
        // This reference lives as long as the local list. Handlers that run later must capture the
        // index or a copy of the id, as those below do, and not `form` itself.
        const FormDef& form = list[i];
        QStringList parts;
        if (!form.keywords.isEmpty())
            parts << tr2(u"کلید: ", u"Keys: ") + joinKeywords(form.keywords);
        parts << AppFormatters::integer(form.fields.size()) + tr2(u" فیلد", u" fields");
        // Just these two follow-up actions are named; for any other value the row says nothing
        // about one.
        if (form.postActionType == u"vitrine")
            parts << QStringLiteral("ارسال ویترین");
        else if (form.postActionType == u"discount_code")
            parts << QStringLiteral("کد تخفیف");
        // Each part keeps its own direction: a Persian keyword beside "2 fields"
        // on an English screen read as one mixed run otherwise.
        for (QString& part : parts)
            part = QChar(0x2068) + part + QChar(0x2069);
        // The start command on a line of its own: wrapped in with the rest on
        // a narrow window it left a dot hanging at the end of a line.
        auto* row = recordCard(form.name, AppFormatters::joined(parts) + u'\n' + formPrefix + form.id, nullptr);
        row->setObjectName(QStringLiteral("formRow"));
        // Swaps within a fresh copy of the list, then stores it. Both positions must exist, which
        // the conditions on the two buttons below ensure.
        auto move = [this, i](int to) {
            QList<FormDef> edited = forms();
            edited.swapItemsAt(i, to);
            setForms(edited);
        };
        // The end rows lack the button that would lead out of the list: of 3 forms, the first has
        // no "up" and the last no "down".
        if (i > 0)
            addRowButton(row, QStringLiteral("arrow_upward"), QStringLiteral("انتقال به بالا"), [move, i] { move(i - 1); });
        if (i + 1 < list.size())
            addRowButton(row, QStringLiteral("arrow_downward"), QStringLiteral("انتقال به پایین"), [move, i] { move(i + 1); });
        // Takes the id rather than the index, because the command is the form prefix plus the id
        // and has nothing to do with the row's position.
        addRowButton(row, QStringLiteral("content_copy"), tr2(u"کپی برای منوی شروع", u"Copy for start menu"), [this, id = form.id] {
            copyToClipboard(formPrefix + id, tr2(u"دستور فرم کپی شد؛ در منوی شروع «شروع فرم» را انتخاب کنید",
                                                 u"Form command copied; in the start menu choose “Start form”"));
        });
        addRowButton(row, QStringLiteral("edit"), tr2(u"ویرایش", u"Edit"), [this, i] { launch(this, editForm(i)); });
        // Removes the form from the list on the page; the server learns of it when the forms are
        // next saved.
        addRowButton(row, QStringLiteral("delete"), tr2(u"حذف", u"Delete"), [this, i] {
            QList<FormDef> edited = forms();
            edited.removeAt(i);
            setForms(edited);
        });
        connect(row, &RecordCard::activated, this, [this, i] { launch(this, editForm(i)); });
        m_formRows->addWidget(row);
    }
}

void EngagePage::renderSubmissions()
{
    // Depends on the answers held, not on those that pass the filter, so copying stays available
    // when a search finds nothing.
    m_copyCsv->setVisible(!m_submissions.empty());
    const QList<FormDef> list = forms();
    m_submissionFilters->setVisible(!list.isEmpty());
    // Compares trimmed text so that typing is not disturbed: after "ali " the query is "ali", the
    // two match, and the trailing space stays for the next word. The field is rewritten only when
    // the query really differs, and silently, so that the search handler does not run again.
    if (m_submissionSearch->text().trimmed() != m_submissionQuery)
        m_submissionSearch->setTextSilently(m_submissionQuery);
    // The first entry carries no form id; choosing it empties m_submissionFilter.
    QList<NamedId> entries{{QString(), QStringLiteral("همه فرم‌ها")}};
    for (const FormDef& form : list)
        entries << NamedId{form.id, form.name};
    // Refilled on each run because forms can be added, renamed or removed while the page is open.
    // The current filter is passed along so that the choice can be restored.
    fillNamedCombo(m_submissionForm, entries, m_submissionFilter);
    // The filtered list is a new array, and m_submissions keeps the full set for the next query.
    Json shown = Json::array();
    for (const Json& submission : m_submissions)
        if (submissionPasses(submission, m_submissionFilter, m_submissionQuery))
            shown.push_back(submission);
    m_submissionList->records()->setRecords(shown);
    if (shown.empty()) {
        // Two different empty states: no answers at all, or answers that the current filters hide.
        auto* empty = ui::mutedLabel(m_submissions.empty() ? tr2(u"هنوز پاسخی ثبت نشده", u"No submissions yet") : QStringLiteral("موردی با این مشخصات یافت نشد."));
        empty->setObjectName(QStringLiteral("submissionsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_submissionList->showEmpty(empty);
    } else {
        m_submissionList->showContent();
    }
}

// Hands the request to m_forms as a callback and reloads after a success. After a failure nothing
// is reloaded, so the shop's edits are not replaced.
OwnedTask<> EngagePage::saveForms()
{
    // The JSON passed in is ignored; the body is built from forms() at the moment the request is
    // made.
    const bool saved = co_await m_forms->save({.request = [this](const Json&) {
                                                   return m_session.api().put(QStringLiteral("/channels/instagram/forms"), formsBody(forms()));
                                               },
                                               .successText = tr2(u"فرم‌ها ذخیره شد", u"Forms saved"),
                                               .preferAnswerMessage = false});
    if (saved)
        co_await reloadForms();
}

// After a forms save only the forms and their answers are read again: the
// other tabs keep what the shop is editing there.
OwnedTask<> EngagePage::reloadForms()
{
    try {
        ApiClient& api = m_session.api();
        // Both requests are created before the first wait, so neither has to be set up with the
        // result of the other.
        auto formsAnswer = api.get(QStringLiteral("/channels/instagram/forms"));
        // Asks for at most 50 answers, which bounds what the search and filters can work on.
        auto submissionsAnswer = api.get(QStringLiteral("/channels/instagram/form-submissions"),
                                         GetOptions{.query = Query{{QStringLiteral("limit"), QStringLiteral("50")}}});
        const Json formsJson = co_await std::move(formsAnswer);
        const Json submissionsJson = co_await std::move(submissionsAnswer);
        // As the page's load reads them: a missing "data" is none yet.
        const QList<FormDef> list = formsFromData(answer::formRecord(formsJson, {.missingIsEmpty = true}).value);
        // Both answers are read completely before any member changes. If either request fails, the
        // forms and the answers stay as they were, rather than one new and one old.
        Json submissions = submissionsFromAnswer(answer::formRecord(submissionsJson, {.list = true, .missingIsEmpty = true}).value);
        // The forms are written back through FormDef, so the loaded value has the same shape that
        // later edits produce.
        Json value = Json::array();
        for (const FormDef& form : list)
            value.push_back(form.toJson());
        // Makes the list from the server the new loaded state, under the same key that
        // buildFormsTab bound.
        m_forms->setLoaded(Json{{"forms", value}});
        m_submissions = std::move(submissions);
        render();
    } catch (const ApiException& failure) {
        // A failed reload is reported and goes no further; the save before it has already
        // succeeded.
        showSnack(failure.message());
    }
}

namespace {

// A new form starts by asking the customer's name.
FormDef newForm()
{
    // The form has no generated id at this point. editForm assigns one on Confirm, so a cancelled
    // form uses none up.
    FormDef form;
    FormField first;
    first.id = QStringLiteral("name");
    first.label = QStringLiteral("نام");
    form.fields << first;
    return form;
}

// The form's name, start keyword, texts and switch.
struct FormDetails
{
    // editForm unpacks this struct by position, and the first four members have the same type. A
    // change of order here would still compile but would swap the texts, so the return below and
    // the binding in editForm must change with it.
    QLineEdit* name;
    QLineEdit* keywords;
    QLineEdit* intro;
    QLineEdit* thanks;
    QCheckBox* active;
};

// Adds the widgets to the column in the order they appear and fills them from `form`. It connects
// nothing; the values are read back when the form is confirmed.
FormDetails formDetails(QVBoxLayout* column, QWidget* body, const FormDef& form)
{
    // Adds a caption and its line edit as a pair and returns the edit, so each call below makes
    // one labelled field.
    auto field = [&](const QString& label, const QString& text, const char* name) {
        column->addWidget(ui::fieldLabel(label, body));
        auto* edit = new QLineEdit(text, body);
        edit->setObjectName(QString::fromLatin1(name));
        column->addWidget(edit);
        return edit;
    };
    QLineEdit* name = field(tr2(u"نام فرم", u"Form name"), form.name, "formName");
    // Keywords are edited as one joined text, and Confirm splits it again with splitKeywords.
    QLineEdit* keywords = field(tr2(u"کلیدواژه شروع", u"Start keyword"), joinKeywords(form.keywords), "formKeywords");
    keywords->setPlaceholderText(tr2(u"ثبت‌نام", u"signup"));
    column->addWidget(ui::mutedLabel(tr2(u"اگر مشتری همین کلمه را در دایرکت بنویسد، فرم شروع می‌شود.", u"If the customer types this word in DM, the form starts."),
                                     ui::TextStyle::bodySmall, body));
    QLineEdit* intro = field(tr2(u"متن شروع", u"Start text"), form.introText.value_or(QString()), "formIntro");
    QLineEdit* thanks = field(tr2(u"پیام تشکر", u"Thank-you message"), form.thankYouText.value_or(QString()), "formThanks");
    auto* active = new QCheckBox(tr2(u"فعال", u"Active"), body);
    active->setChecked(form.enabled);
    column->addWidget(active);
    return {name, keywords, intro, thanks, active};
}

// The editor of one question, under the form's list of questions.
struct QuestionBox
{
    // Unpacked by position in editForm, like FormDetails: `label` and `options` share a type, as
    // do `close` and `apply`, so the order matters.
    QWidget* box;
    QLabel* heading;
    QLineEdit* label;
    QList<QPushButton*> typeChips;
    QLineEdit* options;
    QPushButton* close;
    QPushButton* apply;
};

// Lays out the box without any behaviour. The heading and the Apply button start without text
// because both depend on whether the open question is new; editForm's redraw sets them.
QuestionBox buildQuestionBox(QWidget* body)
{
    auto* questionBox = ui::card(body);
    questionBox->setObjectName(QStringLiteral("questionBox"));
    auto* qColumn = new QVBoxLayout(questionBox);
    auto* qHeading = ui::label({}, ui::TextStyle::titleSmall, questionBox);
    qColumn->addWidget(qHeading);
    auto* qLabel = new QLineEdit(questionBox);
    qLabel->setObjectName(QStringLiteral("questionLabel"));
    qLabel->setPlaceholderText(tr2(u"برچسب سؤال", u"Question label"));
    qColumn->addWidget(qLabel);
    auto* types = new QHBoxLayout;
    QList<QPushButton*> typeChips;
    auto* typeGroup = new QButtonGroup(questionBox);
    // The first of each pair is the value stored in the field, the second the translated caption.
    const QList<std::pair<QString, QString>> typeNames{{QStringLiteral("text"), tr2(u"متن", u"Text")},
                                                       {QStringLiteral("phone"), tr2(u"موبایل", u"Phone")},
                                                       {QStringLiteral("number"), tr2(u"عدد", u"Number")},
                                                       {QStringLiteral("choice"), tr2(u"انتخاب", u"Choice")}};
    for (const auto& [type, label] : typeNames) {
        QPushButton* chip = ui::choiceChip(label, false, questionBox);
        chip->setObjectName(QStringLiteral("type_") + type);
        // The stored value travels with the chip as a property, so the editor can read the type
        // without looking at the caption.
        chip->setProperty("type", type);
        // A QButtonGroup is exclusive by default, so checking one type unchecks the previous one.
        typeGroup->addButton(chip);
        typeChips << chip;
        types->addWidget(chip);
    }
    types->addStretch(1);
    qColumn->addLayout(types);
    auto* qOptions = new QLineEdit(questionBox);
    qOptions->setObjectName(QStringLiteral("questionOptions"));
    qOptions->setPlaceholderText(tr2(u"آبی، قرمز، سبز", u"Blue, red, green"));
    qOptions->setToolTip(tr2(u"با ویرگول جدا کنید", u"Separate with commas"));
    qColumn->addWidget(qOptions);
    auto* qButtons = new QHBoxLayout;
    auto* qClose = ui::button(tr2(u"بستن", u"Close"), ui::ButtonKind::text, {}, questionBox);
    auto* qApply = ui::button({}, ui::ButtonKind::tonal, {}, questionBox);
    qApply->setObjectName(QStringLiteral("applyQuestion"));
    qButtons->addWidget(qClose);
    qButtons->addStretch(1);
    qButtons->addWidget(qApply);
    qColumn->addLayout(qButtons);
    return {questionBox, qHeading, qLabel, typeChips, qOptions, qClose, qApply};
}

// What happens once a customer has answered every question.
struct PostActionFields
{
    // Also unpacked by position in editForm; the two combo boxes could be swapped without an error
    // from the compiler.
    QComboBox* post;
    QComboBox* pack;
    QLabel* codeLabel;
    QLineEdit* code;
    QCheckBox* notify;
};

PostActionFields postActionFields(QVBoxLayout* column, QWidget* body, const FormDef& form, const QList<NamedId>& packs)
{
    auto* post = new QComboBox(body);
    post->setObjectName(QStringLiteral("postAction"));
    post->addItem(QStringLiteral("بدون عملیات اضافی (فقط پیام تشکر)"), QStringLiteral("none"));
    post->addItem(QStringLiteral("ارسال بسته ویترین به مشتری"), QStringLiteral("vitrine"));
    post->addItem(QStringLiteral("ارسال کد تخفیف به مشتری"), QStringLiteral("discount_code"));
    // An action that is not among these three gives -1 and leaves the combo without a choice.
    // Confirm relies on that to keep the stored action.
    post->setCurrentIndex(post->findData(form.postActionType));
    column->addWidget(post);
    auto* postPack = new QComboBox(body);
    postPack->setObjectName(QStringLiteral("postPack"));
    postPack->setPlaceholderText(tr2(u"ویترین", u"Showcase"));
    // Offers the current packs and passes the id saved with the form as the selection, or an empty
    // id when there is none.
    fillNamedCombo(postPack, packs, form.postActionVitrineId.value_or(QString()));
    column->addWidget(postPack);
    // Its label comes and goes with it.
    auto* codeLabel = ui::fieldLabel(QStringLiteral("کد تخفیف"), body);
    column->addWidget(codeLabel);
    auto* code = new QLineEdit(form.postActionDiscountCode.value_or(QString()), body);
    code->setObjectName(QStringLiteral("discountCode"));
    column->addWidget(code);
    code->setPlaceholderText(QStringLiteral("OFF2026"));
    auto* notify = new QCheckBox(QStringLiteral("اطلاع‌رسانی به اپراتور (انتقال به دست انسان)"), body);
    notify->setChecked(form.notifyHuman);
    column->addWidget(notify);
    column->addWidget(ui::mutedLabel(QStringLiteral("گفتگو را نیازمند بررسی مدیر قرار می‌دهد"), ui::TextStyle::bodySmall, body));
    return {post, postPack, codeLabel, code, notify};
}

// Shared by the redraw and the Confirm check, so the owner reads the same advice in both places.
QString noPackYet()
{
    return tr2(u"هنوز ویترینی نساخته‌اید؛ اول در زبانه «ویترین‌ها» یکی بسازید.", u"No showcase yet: make one in the Showcases tab first.");
}

} // namespace

// Edits a copy of the form in a sheet and stores it after Confirm. The questions have an editor of
// their own inside the sheet, so there are two stages: Apply changes the working list of
// questions, and Confirm puts that list into the form.
OwnedTask<> EngagePage::editForm(int index)
{
    const QList<FormDef> list = forms();
    // An index outside the list opens a new form: with 2 forms, 0 and 1 edit, while 2 or -1 starts
    // one.
    const bool isNew = index < 0 || index >= list.size();
    const FormDef form = isNew ? newForm() : list[index];
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* cancel = ui::button(tr2(u"انصراف", u"Cancel"), ui::ButtonKind::text);
    auto* confirm = ui::button(tr2(u"تأیید", u"Confirm"), ui::ButtonKind::filled);
    confirm->setObjectName(QStringLiteral("confirm"));
    auto* frame = new AppFormSheet(isNew ? tr2(u"فرم جدید", u"New form") : tr2(u"ویرایش فرم", u"Edit form"), body, new AppSheetActions({cancel, confirm}));
    frame->setObjectName(QStringLiteral("formEditor"));
    connect(cancel, &QPushButton::clicked, frame, [frame] { closeSheet(frame, false); });

    column->addWidget(new FormSectionTitle(tr2(u"اطلاعات فرم", u"Form details"),
                                           tr2(u"با کلیدواژه شروع، یا از منوی شروع / استوری با «شروع فرم» به مشتری نشان داده می‌شود.",
                                               u"Shown via a start keyword, or from the start menu / stories with “Start form”.")));
    const auto [name, keywords, intro, thanks, active] = formDetails(column, body, form);

    column->addWidget(new FormSectionTitle(tr2(u"سؤالات فرم", u"Form questions"), tr2(u"به ترتیب از مشتری پرسیده می‌شوند", u"Asked of the customer in order")));
    auto* questionRows = new QVBoxLayout;
    column->addLayout(questionRows);
    auto* addQuestion = ui::button(tr2(u"افزودن سؤال", u"Add question"), ui::ButtonKind::outlined, QStringLiteral("add"), body);
    addQuestion->setObjectName(QStringLiteral("addFormQuestion"));
    column->addWidget(addQuestion, 0, Qt::AlignLeading);
    const auto [questionBox, qHeading, qLabel, typeChips, qOptions, qClose, qApply] = buildQuestionBox(body);
    column->addWidget(questionBox);

    column->addWidget(new FormSectionTitle(QStringLiteral("عملیات پس از تکمیل فرم"),
                                           QStringLiteral("پس از پاسخ به تمام سؤالات فرم، چه عملیاتی انجام شود؟")));
    const auto [post, postPack, codeLabel, code, notify] = postActionFields(column, body, form, packNames());
    auto* why = ui::errorLabel({}, body);
    why->setObjectName(QStringLiteral("formWhy"));
    why->setWordWrap(true);
    why->hide();
    column->addWidget(why);

    // The working copy of the questions. `open` is empty while the question box is closed,
    // negative for a new question, and otherwise the position of the question being edited.
    auto editing = std::make_shared<QuestionEditing>(QuestionEditing{form.fields, std::nullopt});
    // Still empty here, but the handlers need the pointer now; the function is put in before it is
    // first called. It holds this pointer itself, so it is set to nullptr after the sheet closes
    // to break the cycle.
    auto redraw = std::make_shared<std::function<void()>>();
    // Loads one question into the box, or a blank one when `at` is negative, and redraws. Nothing
    // is written back to the list from here.
    auto openQuestion = [editing, redraw, qLabel, qOptions, typeChips](int at) {
        editing->open = at;
        const bool isNewQuestion = at < 0;
        const FormField q = isNewQuestion ? FormField{} : editing->fields[at];
        qLabel->setText(isNewQuestion ? QString() : q.label);
        qOptions->setText(joinKeywords(q.options));
        // An exclusive group keeps its checked chip checked: a type the editor
        // does not offer must leave every chip unchecked, or Apply rewrites it.
        QButtonGroup* group = typeChips.isEmpty() ? nullptr : typeChips.front()->group();
        // Exclusivity is lifted while the chips are set and restored right after, so the user can
        // again have just one type checked.
        if (group)
            group->setExclusive(false);
        for (QPushButton* chip : typeChips)
            ui::setChipSelected(chip, chip->property("type").toString() == q.type);
        if (group)
            group->setExclusive(true);
        (*redraw)();
    };
    *redraw = [=] {
        // Rebuilds the question rows and then sets what is visible in the rest of the sheet.
        // Handlers keep the position they were drawn with, so each change to the list must end
        // with a redraw.
        clearLayout(questionRows);
        for (int i = 0; i < editing->fields.size(); ++i) {
            const FormField& q = editing->fields[i];
            // The label sits between directional isolate characters, so a label in one script does
            // not reorder the number in front of it.
            auto* card = recordCard(QStringLiteral("#") + AppFormatters::integer(i + 1) + QStringLiteral("  ") + QChar(0x2068) + q.label + QChar(0x2069), fieldKind(q), body);
            card->setObjectName(QStringLiteral("formQuestionRow"));
            card->setSelected(editing->open == i);
            if (i > 0)
                addRowButton(card, QStringLiteral("arrow_upward"), QStringLiteral("انتقال به بالا"), [=] { editing->moveUp(i), (*redraw)(); });
            if (i + 1 < editing->fields.size())
                addRowButton(card, QStringLiteral("arrow_downward"), QStringLiteral("انتقال به پایین"), [=] { editing->moveDown(i), (*redraw)(); });
            addRowButton(card, QStringLiteral("edit"), tr2(u"ویرایش", u"Edit"), [=] { openQuestion(i); });
            addRowButton(card, QStringLiteral("delete"), tr2(u"حذف", u"Delete"), [=] { editing->remove(i), (*redraw)(); });
            QObject::connect(card, &RecordCard::activated, card, [=] { openQuestion(i); });
            questionRows->addWidget(card);
        }
        // Adding is offered while no question is open and the form is below maxFormFields, so the
        // limit is kept by hiding the button.
        addQuestion->setVisible(!editing->open && editing->fields.size() < maxFormFields);
        questionBox->setVisible(editing->open.has_value());
        // Tells an unsaved question from an existing one: `open` at -1 gives "New question" and
        // "Add", 0 or more gives "Edit question" and "Apply".
        const bool newQuestion = editing->open && *editing->open < 0;
        qHeading->setText(newQuestion ? tr2(u"سؤال جدید", u"New question") : tr2(u"ویرایش سؤال", u"Edit question"));
        qApply->setText(newQuestion ? tr2(u"افزودن", u"Add") : tr2(u"اعمال", u"Apply"));
        bool choice = false;
        // The options field follows the checked chip rather than the stored type, so it appears as
        // soon as "Choice" is picked.
        for (QPushButton* chip : typeChips)
            choice |= chip->isChecked() && chip->property("type").toString() == u"choice";
        qOptions->setVisible(choice);
        const QString type = post->currentData().toString();
        postPack->setVisible(type == u"vitrine");
        if (type == u"vitrine" && postPack->count() == 0) {
            why->setText(noPackYet());
            why->show();
        }
        code->setVisible(type == u"discount_code");
        codeLabel->setVisible(type == u"discount_code");
    };
    // Gives the type for Apply. With no chip checked, an existing question keeps its stored type,
    // including one that has no chip here, and a new question becomes text.
    auto currentType = [typeChips, editing] {
        for (QPushButton* chip : typeChips)
            if (chip->isChecked())
                return chip->property("type").toString();
        return editing->open && *editing->open >= 0 ? editing->fields[*editing->open].type : QStringLiteral("text");
    };
    connect(addQuestion, &QPushButton::clicked, frame, [=] { openQuestion(-1); });
    // Closes the box without touching the list, so what was typed for this question is discarded.
    connect(qClose, &QPushButton::clicked, frame, [=] { editing->open.reset(), (*redraw)(); });
    // Redraws just when apply() reports success; otherwise the box stays as it is, with the typed
    // text still in it.
    connect(qApply, &QPushButton::clicked, frame, [=] {
        if (editing->apply(qLabel->text(), currentType(), qOptions->text(), QDateTime::currentMSecsSinceEpoch()))
            (*redraw)();
    });
    // Brings the chip's look in line with its checked state, then redraws, because the options
    // field depends on the type.
    for (QPushButton* chip : typeChips)
        connect(chip, &QPushButton::toggled, frame, [=](bool on) {
            ui::setChipSelected(chip, on);
            (*redraw)();
        });
    connect(post, &QComboBox::activated, frame, [=] { (*redraw)(); });
    (*redraw)();

    std::optional<FormDef> result;
    QPointer<AppFormSheet> guard = frame;
    connect(confirm, &QPushButton::clicked, frame, [&, guard, editing] {
        // Starts from the original form rather than a blank one, so the id and whatever the sheet
        // does not edit are carried over.
        FormDef made = form;
        made.name = name->text().trimmed();
        if (made.name.isEmpty() || editing->fields.isEmpty()) {
            why->setText(tr2(u"فرم به نام و حداقل یک سؤال نیاز دارد.", u"A form needs a name and at least one question."));
            why->show();
            return;
        }
        // No choice in the combo means the stored action was not on offer, so it is kept rather
        // than replaced. The pack id on the next line follows the same rule.
        const QString type = post->currentIndex() < 0 ? form.postActionType : post->currentData().toString();
        const QString packId = postPack->currentIndex() < 0 ? form.postActionVitrineId.value_or(QString()) : postPack->currentData().toString();
        // Sending a showcase needs a pack. Without one the sheet stays open and says either to
        // make a pack or to choose one, depending on whether the list is empty.
        if (type == u"vitrine" && packId.isEmpty()) {
            why->setText(postPack->count() == 0 ? noPackYet() : tr2(u"برای «ارسال بسته ویترین» یک ویترین انتخاب کنید.", u"Choose a showcase for “send showcase pack”."));
            why->show();
            return;
        }
        // New forms get a prefix plus the clock in milliseconds, such as "form_1700000000000";
        // existing ones keep the id that start commands refer to.
        if (isNew)
            made.id = QStringLiteral("form_") + QString::number(QDateTime::currentMSecsSinceEpoch());
        made.keywords = splitKeywords(keywords->text());
        // Trims the text and turns a blank into "absent", so that a cleared field is not stored as
        // an empty message.
        auto optional = [](const QString& text) { return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed()); };
        made.introText = optional(intro->text());
        made.thankYouText = optional(thanks->text());
        // Stored whatever the action is, as is the pack id below. A form switched to "none" still
        // keeps a code such as "OFF2026", ready if the action is switched back.
        made.postActionDiscountCode = optional(code->text());
        // Takes the questions as the last Apply, move or delete left them; text still in the
        // question box is not read here.
        made.fields = editing->fields;
        made.enabled = active->isChecked();
        made.postActionType = type;
        made.postActionVitrineId = packId.isEmpty() ? std::nullopt : std::optional<QString>(packId);
        made.notifyHuman = notify->isChecked();
        result = made;
        closeSheet(guard, true);
    });
    co_await showAppFormSheet(this, frame);
    *redraw = nullptr;
    if (!result)
        co_return;
    // Reads the current forms after the wait and checks the index against them, so a list that has
    // become shorter is not written past its end.
    QList<FormDef> edited = forms();
    if (isNew)
        edited << *result;
    else if (index < edited.size())
        edited[index] = *result;
    // Stores the list on the page; the server receives it through saveForms.
    setForms(edited);
}

} // namespace orvanta::engage
