/*
 * Declares the page that holds one discount code while it is created or changed. Whether it edits
 * is decided solely by the optional record given at construction; the optional defaults travel
 * separately and do not make it an edit. body() runs values() through formBody, so the JSON is
 * derived from the form's values each time it is asked for. The codes list pushes this page on its
 * navigator and reads the returned result as a bool, loading again when it is true.
 */
#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/app_page.h"
#include "features/discounts/discount_record.h"

#include <optional>

// Forward declarations are enough here because the header handles pointers alone; a source file
// that calls into these widgets needs their Qt headers.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QPushButton;
class QToolButton;

namespace orvanta {
// Both types belong to the outer namespace, so they are declared before discounts opens. Declared
// inside it, they would name different types.
class EditSession;
class SessionState;
} // namespace orvanta

namespace orvanta::discounts {

// Creates a discount code, blank or from a template's defaults, or edits a
// stored one; generates a code on the server, previews the discount on a
// sample basket and copies the invitation. Closes with true once saved.
class DiscountCodeFormPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountCodeFormPage)

public:
    // The list page passes a record alone to edit, defaults alone to start from a template, and
    // neither for a blank form. The session is kept by reference and has to outlive the page.
    DiscountCodeFormPage(SessionState& session, std::optional<Json> record = std::nullopt,
                         std::optional<Json> defaults = std::nullopt, QWidget* parent = nullptr);
    ~DiscountCodeFormPage() override;

    // Presence counts, not content: a record holding an empty JSON object still means editing.
    bool isEditing() const { return m_record.has_value(); }
    discounts::FormValues values() const;
    // Nothing is cached, so two calls around a change in values() can give different JSON.
    Json body() const { return discounts::formBody(values()); }

    OwnedTask<> save();
    OwnedTask<> generateCode();
    OwnedTask<> runPreview();
    OwnedTask<> pickDate(bool start);
    // The sheet of ids behind a picker tile: 0 products, 1 categories, 2 customers.
    OwnedTask<> pickIds(int which);
    void clearEnd();
    void copyInvite();
    void setType(const QString& type);

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* codeField() const { return m_code; }
    QLabel* codeError() const { return m_codeError; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* valueField() const { return m_value; }
    QLineEdit* maxDiscountField() const { return m_maxDiscount; }
    QLineEdit* maxUsesField() const { return m_maxUses; }
    QLineEdit* perUserField() const { return m_perUser; }
    QLineEdit* minAmountField() const { return m_minAmount; }
    QComboBox* channelBox() const { return m_channel; }
    QCheckBox* activeSwitch() const { return m_active; }
    QCheckBox* stackableSwitch() const { return m_stackable; }
    QCheckBox* firstOrderSwitch() const { return m_firstOrder; }
    QCheckBox* autoSuggestSwitch() const { return m_autoSuggest; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* copyButton() const { return m_copy; }
    QLabel* startLabel() const { return m_startLabel; }
    QLabel* endLabel() const { return m_endLabel; }
    QLineEdit* previewAmountField() const { return m_previewAmount; }
    QLabel* previewResult() const { return m_previewResult; }
    // The index goes straight into an array of three, so callers must stay within 0 to 2, numbered
    // as for pickIds.
    QLabel* pickerSubtitle(int which) const { return m_pickerSubtitles[which]; }
    const QList<qint64>& ids(int which) const { return m_ids[which]; }
    const Json& options(int which) const { return m_options[which]; }
    void setDates(std::optional<QDateTime> start, std::optional<QDateTime> end);
    // True after leaving with a code whose outcome is not known: the list reloads.
    QVariant popResult() const override;

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildForm();
    void buildGeneral(QVBoxLayout* column, QWidget* form);
    void buildLimits(QVBoxLayout* column, QWidget* form);
    void buildSchedule(QVBoxLayout* column, QWidget* form);
    void buildBotAndPreview(QVBoxLayout* column, QWidget* form);
    void refreshTiles();
    void refreshDates();
    void refreshCopy();
    void bindForm();
    void snack(const QString& text, int ms = 4000);

    SessionState& m_session;
    // Empty while creating; isEditing() rests on this alone.
    std::optional<Json> m_record;
    // A whole set of form values, not a date: the dates are the two optionals that follow.
    discounts::FormValues m_start;
    std::optional<QDateTime> m_startsAt;
    std::optional<QDateTime> m_expiresAt;
    // One list per picker, under the same numbers as pickIds: m_ids[1] belongs to categories.
    QList<qint64> m_ids[3];
    // Each slot begins as an empty array, not as JSON null, so options() gives an array even
    // before one is filled.
    Json m_options[3] = {Json::array(), Json::array(), Json::array()};
    // Every field, against what the form opened with: leaving asks once one changed.
    EditSession* m_form = nullptr;
    bool m_built = false;

    // The widget pointers from here on begin as null, and the accessors above return them as they
    // are, null included, until they are assigned.
    QLineEdit* m_title = nullptr;
    QLineEdit* m_code = nullptr;
    QLabel* m_codeError = nullptr;
    QPushButton* m_generate = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_valueLabel = nullptr;
    QLineEdit* m_value = nullptr;
    QWidget* m_capRow = nullptr;
    QLineEdit* m_maxDiscount = nullptr;
    QLineEdit* m_maxUses = nullptr;
    QLineEdit* m_perUser = nullptr;
    QLineEdit* m_minAmount = nullptr;
    QComboBox* m_channel = nullptr;
    QCheckBox* m_firstOrder = nullptr;
    QCheckBox* m_stackable = nullptr;
    QCheckBox* m_autoSuggest = nullptr;
    QCheckBox* m_active = nullptr;
    QPushButton* m_tiles[3] = {nullptr, nullptr, nullptr};
    QLabel* m_pickerSubtitles[3] = {nullptr, nullptr, nullptr};
    QLabel* m_startLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_endButton = nullptr;
    QToolButton* m_endClear = nullptr;
    QLineEdit* m_conditionsHint = nullptr;
    QPlainTextEdit* m_successMessage = nullptr;
    QPlainTextEdit* m_internalNote = nullptr;
    QLineEdit* m_previewAmount = nullptr;
    QPushButton* m_previewButton = nullptr;
    QLabel* m_previewResult = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_copy = nullptr;
};

} // namespace orvanta::discounts
