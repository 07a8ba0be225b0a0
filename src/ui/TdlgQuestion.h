#pragma once
// The one dialog through which the program shows every error ("Fout"), information
// ("Informatie") and question ("Vraag"), and the message functions that fill it.
// A numbered question can offer a box to remember its answer; remembered answers
// live in section DefaultAnswer of the user settings file, key the question's
// number, and the question is not asked again.
//
// Test seam: ZetQuestionDialogHook takes the place of showing the dialog. The
// message functions then hand the hook what they would show and take its answer
// as the user's. It is the only part of these windows a test may replace.

#include "ui/StirwenForm.h"

#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TdlgQuestion : public StirwenForm
{
    Q_OBJECT

public:
    explicit TdlgQuestion(QWidget* owner = nullptr);

    // 0 question, 1 information, 2 error.
    int Kind = 0;
    // -1 no remember box; 0 remember whatever is answered; 1 the box means always
    // answering Ja, 2 always answering Nee; any other value a box that stores that
    // value itself (6: Ja).
    int RememberMode = -1;
    bool FocusNo = false;
    bool ShowCancel = false;

    void ZetMessage(const QString& text);
    QString Message() const;

    // The answer that ticking the box fixes: 6 Ja, 7 Nee, or 0 when the box
    // remembers whichever answer is given.
    static int FixedAnswer(int rememberMode);

    QLabel* imgQuestion = nullptr;
    QLabel* imgInfo = nullptr;
    QLabel* imgError = nullptr;
    QPlainTextEdit* memContent = nullptr;
    QFrame* Bevel1 = nullptr;
    QCheckBox* chkRememberAnswer = nullptr;
    QPushButton* butYes = nullptr;
    QPushButton* butNo = nullptr;
    QPushButton* butAnnuleer = nullptr;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RememberClicked();
    void Arrange();

    int m_leftYes = 0;
    int m_leftNo = 0;
    int m_leftAnnuleer = 0;
};

// The one shared question dialog, made on first use. Each message takes the owner
// DialogOwner chooses (ui/DialogOwner.h), so that it can be answered while a long
// command has the main window disabled. Only for the main thread.
TdlgQuestion& QuestionDialog();

// What a message function shows, for the test seam.
struct QuestionRequest
{
    QString caption;
    QString text; // translated
    int kind = 0;
    int rememberMode = -1;
    bool focusNo = false;
    bool showCancel = false;
};
struct QuestionAnswer
{
    int modalResult = 0; // 6 Ja, 7 Nee (also "OK"), 2 Annuleer
    bool remember = false;
};
using QuestionDialogHook = std::function<QuestionAnswer(const QuestionRequest&)>;
// Replaces showing the dialog; an empty hook shows the dialog again. Returns the
// hook it replaces.
QuestionDialogHook ZetQuestionDialogHook(QuestionDialogHook hook);

// The message functions. Texts are passed untranslated. A forced answer n other
// than 0 answers at once with n - 1, without a dialog and without the settings.
// Callable from any thread: a worker's message is shown by the main thread.
void ShowError(const QString& message, bool silent = false);
void ShowInformation(const QString& message);
// 6 Ja, 0 Nee, 2 Annuleer (only with cancel).
std::uint8_t AskQuestion(const QString& question, bool withCancel = false, int forcedAnswer = 0);
// Non-zero yes, 0 no; the box "Onthoud het antwoord" remembers either answer.
std::uint8_t AskQuestionRemembered(int questionNumber, const QString& question, int forcedAnswer = 0);
// Non-zero yes, 0 no; the box remembers answerToStore (6: always Ja).
std::uint8_t AskQuestionRememberedDefault(int questionNumber, int answerToStore, const QString& question,
                                          int forcedAnswer = 0);
// 1 yes, 0 no; the focus on "Nee".
std::uint8_t AskYesNo(const QString& question, int forcedAnswer = 0);
// 0 for Nee, 2 for Annuleer, otherwise Ja: 1 for a remembered Ja, 6 for a Ja
// given in the dialog, forcedAnswer - 1 for a forced answer.
std::uint8_t ShowQuestionDialog(int questionNumber, int rememberMode, const QString& question,
                                const QString& caption, bool withCancel, int forcedAnswer);
// 1 yes, 0 no; nothing is remembered.
std::uint8_t ShowYesNoDialog(int questionNumber, int rememberMode, const QString& question,
                             const QString& caption, int forcedAnswer);
// The system's text of the calling thread's last error in a plain message box
// captioned "Error" and the error's number; the error is reset afterwards.
void ShowLastWindowsError();
