/*
 * Declares the page that edits one LayoutSettings record, for whichever document the
 * LayoutSettingsKind given at construction describes. load() and render() override the AppPage
 * hooks, and the private build, apply and refresh methods work on the form widgets and the record
 * kept in m_values. The widget accessors hand out the page's own pointers, which start as null, so
 * a caller needs the form to have been built first.
 */
#pragma once

#include "core/widgets/app_page.h"
#include "features/order_documents/documents_ui.h"
#include "features/order_documents/layout_settings_kind.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace orvanta {
class EditSession;
class FlowLayout;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::order_documents {

// The layout of a document the backend renders (the invoice or the postal
// label): theme, size, font scale, accent colour, what it shows and the
// default party printed on it. Fixed Persian texts.
class LayoutSettingsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayoutSettingsPage)

public:
    // The session and the kind are kept as references, so both must outlive the page; do not pass
    // a temporary.
    LayoutSettingsPage(SessionState& session, const LayoutSettingsKind& kind, QWidget* parent = nullptr);
    ~LayoutSettingsPage() override;

    const LayoutSettingsKind& kind() const { return m_kind; }
    // The record as edited so far (the theme and font scale as chosen).
    const LayoutSettings& values() const { return m_values; }
    const ThemeLabels& themeLabels() const { return m_themeLabels; }

    // The typed size; none when it does not parse.
    std::optional<qint64> widthValue() const;
    std::optional<qint64> heightValue() const;
    bool isPresetSelected(const SizePreset& preset) const;
    void applyPreset(int index);

    QComboBox* themeBox() const { return m_themeBox; }
    QLineEdit* widthField() const { return m_width.edit; }
    QLineEdit* heightField() const { return m_height.edit; }
    QLabel* widthError() const { return m_width.error; }
    QLabel* heightError() const { return m_height.error; }
    QSlider* fontSlider() const { return m_fontSlider; }
    QLabel* fontHeading() const { return m_fontHeading; }
    QLineEdit* accentField() const { return m_accent.edit; }
    // Handed out by reference: the caller sees later changes to the list and must not keep it
    // beyond the page.
    const QList<QCheckBox*>& flagSwitches() const { return m_flagSwitches; }
    const QList<QPushButton*>& presetChips() const { return m_presetChips; }
    QLineEdit* partyName() const { return m_partyName.edit; }
    QLineEdit* partyPhone() const { return m_partyPhone.edit; }
    QPlainTextEdit* partyAddress() const { return m_partyAddress; }
    QLineEdit* partyPostal() const { return m_partyPostal.edit; }
    ui::BusyButton* appBarSave() const { return m_appBarSave; }
    QPushButton* saveButton() const { return m_save; }
    EditSession* form() const { return m_form; }

    // The save of either button.
    void save();

protected:
    // The task carries no value, so what was loaded reaches the rest of the page through its
    // members.
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildForm();
    void bindForm();
    QWidget* buildSizeSection(QWidget* parent);
    QWidget* buildPartySection(QWidget* parent);
    // Takes the record by rvalue reference: the caller gives it up with std::move and should not
    // read it afterwards.
    void apply(LayoutSettings&& settings);
    void refreshThemes();
    void refreshPresets();
    void refreshPresetSelection();
    void refreshFontScale();
    void updateSaveButtons();
    // The awaitable form of saving; the public save() returns nothing, so its callers cannot wait
    // for the end.
    OwnedTask<> saveNow();

    SessionState& m_session;
    const LayoutSettingsKind& m_kind;
    LayoutSettings m_values;
    ThemeLabels m_themeLabels;
    // Has no default initialiser, unlike the widget pointers below, so the constructor must set it
    // before anything reads it.
    EditSession* m_form;

    QComboBox* m_themeBox = nullptr;
    QWidget* m_presetRow = nullptr;
    FlowLayout* m_presetFlow = nullptr;
    QList<QPushButton*> m_presetChips;
    // The braces give the members defined values before the form is built; without them a plain
    // pointer inside could be read uninitialised through widthField().
    documents_ui::Field m_width{};
    documents_ui::Field m_height{};
    QLabel* m_fontHeading = nullptr;
    QSlider* m_fontSlider = nullptr;
    documents_ui::Field m_accent{};
    QList<QCheckBox*> m_flagSwitches;
    documents_ui::Field m_partyName{};
    documents_ui::Field m_partyPhone{};
    QPlainTextEdit* m_partyAddress = nullptr;
    documents_ui::Field m_partyPostal{};
    ui::BusyButton* m_appBarSave = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace orvanta::order_documents
