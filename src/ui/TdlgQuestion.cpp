/*
 * Shows errors, information and questions in one reused modal dialog and turns the button pressed
 * into a small number for the caller. The free functions pack their arguments into a request, Show
 * moves a worker's request to the main thread, and Present either gives it to the hook or copies
 * it into the shared dialog and runs it. Showing the dialog arranges its buttons, box and image
 * from those fields, and hiding it puts the buttons back for the next message. Numbered questions
 * look in the user settings file first and may store the answer there afterwards.
 */
#include "ui/TdlgQuestion.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/IniFile.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "platform/SystemError.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "ui/DialogOwner.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <cerrno>
#include <cstring>

namespace {

const QString kDefaultAnswer = QStringLiteral("DefaultAnswer");

// The images share one place, a 32-pixel icon centred in a 40-pixel square, because Arrange shows
// at most one of them.
QLabel* MakeImage(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    ZetVclClassName(image, QStringLiteral("TImage"));
    image->setGeometry(8, 8, 40, 40);
    image->setPixmap(parent->style()->standardIcon(pixmap).pixmap(32, 32));
    image->setAlignment(Qt::AlignCenter);
    return image;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 215, 75, 25);
    return button;
}

} // namespace

TdlgQuestion::TdlgQuestion(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("dlgQuestion"));
    BorderStyle = bsDialog;
    // CustomizeWindowHint with just the title hint leaves out the close button, so the user
    // answers with the buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ZetClientSize(313, 253);

    imgQuestion = MakeImage(this, "imgQuestion", QStyle::SP_MessageBoxQuestion);
    imgInfo = MakeImage(this, "imgInfo", QStyle::SP_MessageBoxInformation);
    imgError = MakeImage(this, "imgError", QStyle::SP_MessageBoxCritical);

    memContent = new QPlainTextEdit(this);
    memContent->setObjectName(QStringLiteral("memContent"));
    memContent->setGeometry(56, 8, 249, 150);
    memContent->setReadOnly(true);
    memContent->setFrameShape(QFrame::NoFrame);
    // Mouse presses in a scrolling text control arrive at its viewport, so the filter has to sit
    // there and not on memContent itself.
    memContent->viewport()->installEventFilter(this);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    ZetVclClassName(Bevel1, QStringLiteral("TBevel"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 166, 297, 2);

    chkRememberAnswer = new QCheckBox(QStringLiteral("Deze vraag niet weer tonen"), this);
    chkRememberAnswer->setObjectName(QStringLiteral("chkRememberAnswer"));
    chkRememberAnswer->setGeometry(8, 180, 297, 17);
    connect(chkRememberAnswer, &QCheckBox::toggled, this, [this] { RememberClicked(); });

    butYes = MakeButton(this, "butYes", QStringLiteral("Ja"), 61);
    butNo = MakeButton(this, "butNo", QStringLiteral("Nee"), 141);
    butAnnuleer = MakeButton(this, "butAnnuleer", QStringLiteral("Annuleer"), 222);
    butYes->setDefault(true);
    connect(butYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(butNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(butAnnuleer, &QPushButton::clicked, this, [this] { done(mrCancel); });

    StyleForm();
    // Read after StyleForm, so these are the positions of the styled form. Arrange and hideEvent
    // both place the buttons from them.
    m_leftYes = butYes->x();
    m_leftNo = butNo->x();
    m_leftAnnuleer = butAnnuleer->x();
}

void TdlgQuestion::ZetMessage(const QString& text)
{
    memContent->setPlainText(text);
}

QString TdlgQuestion::Message() const
{
    return memContent->toPlainText();
}

// Modes 1 and 2 are turned into a modal result, and other positive values count as the result
// itself: 1 gives mrYes, 2 gives mrNo, 6 gives 6. Zero means that nothing is fixed.
int TdlgQuestion::FixedAnswer(int rememberMode)
{
    switch (rememberMode) {
    case -1:
    case 0:
        return 0;
    case 1:
        return mrYes;
    case 2:
        return mrNo;
    default:
        return rememberMode;
    }
}

void TdlgQuestion::RememberClicked()
{
    // A ticked box that fixes the answer leaves only that answer to press, so that
    // what is stored is always what the user answered.
    const int fixed = FixedAnswer(RememberMode);
    const bool ticked = chkRememberAnswer->isChecked() && RememberMode != -1;
    // With mode 1 ticked, fixed is mrYes: Ja stays enabled and Nee does not. With mode 2 it is the
    // other way round, and any other fixed value except 0 and mrYes also counts as Nee.
    butYes->setEnabled(!ticked || fixed == 0 || fixed == mrYes);
    butNo->setEnabled(!ticked || fixed == 0 || fixed != mrYes);
}

void TdlgQuestion::Arrange()
{
    // A remember box and Annuleer never appear together. This overwrites the public field, so
    // Present sets it again for each message.
    if (RememberMode != -1) ShowCancel = false;

    chkRememberAnswer->setChecked(false);
    chkRememberAnswer->setVisible(RememberMode != -1);
    chkRememberAnswer->setEnabled(true);
    switch (RememberMode) {
    case 0:
        chkRememberAnswer->setText(QStringLiteral("Onthoud het antwoord"));
        break;
    case 1:
        chkRememberAnswer->setText(QStringLiteral("Deze vraag altijd met 'Ja' beantwoorden"));
        break;
    case 2:
        chkRememberAnswer->setText(QStringLiteral("Deze vraag altijd met 'Nee' beantwoorden"));
        break;
    default:
        chkRememberAnswer->setText(QStringLiteral("Deze vraag niet weer tonen"));
        break;
    }

    // Without Annuleer the other two buttons each move one place to the right. With the
    // constructor's positions Ja goes from 61 to 141 and Nee from 141 to 222.
    if (!ShowCancel) {
        butYes->move(m_leftNo, butYes->y());
        butNo->move(m_leftAnnuleer, butNo->y());
        butAnnuleer->setVisible(false);
    }

    imgQuestion->setVisible(Kind == 0);
    imgInfo->setVisible(Kind == 1);
    imgError->setVisible(Kind == 2);
    butNo->setVisible(true);
    if (Kind == 0) {
        butYes->setVisible(true);
        butYes->setText(QStringLiteral("Ja"));
        butNo->setText(QStringLiteral("Nee"));
    } else {
        // A message has one button: butNo, captioned OK. Its modal result therefore is mrNo.
        butYes->setVisible(false);
        butNo->setText(QStringLiteral("OK"));
    }
    // Unticking the box above emits toggled only if it was ticked, so the enabled states are set
    // here explicitly for every showing.
    RememberClicked();
    // The focus comes last because a disabled button does not accept it. Messages need butNo, as
    // butYes is hidden for them.
    if (Kind != 0 || FocusNo)
        butNo->setFocus();
    else
        butYes->setFocus();
}

void TdlgQuestion::showEvent(QShowEvent* event)
{
    // The fields must be set before the dialog is shown, since they are applied here. The move
    // comes after the base handler, so that the stored position wins over one chosen there.
    Arrange();
    StirwenForm::showEvent(event);
    const auto& position = Nsprogrammasettings::ProgramSettings.QuestionDialog;
    move(position.ScreenLeft, position.ScreenTop);
    QApplication::beep();
}

void TdlgQuestion::hideEvent(QHideEvent* event)
{
    // Arrange hides and moves buttons but does not undo what an earlier message did, so the full
    // three-button layout is restored here. The box keeps its tick, which Present still has to
    // read.
    for (QPushButton* button : {butYes, butNo, butAnnuleer}) {
        button->setVisible(true);
        button->setEnabled(true);
    }
    butYes->move(m_leftYes, butYes->y());
    butNo->move(m_leftNo, butNo->y());
    butAnnuleer->move(m_leftAnnuleer, butAnnuleer->y());
    StirwenForm::hideEvent(event);
}

void TdlgQuestion::done(int result)
{
    // The position is taken before the base class closes the dialog. It goes into the settings
    // object in memory, where showEvent finds it for the next message.
    auto& position = Nsprogrammasettings::ProgramSettings.QuestionDialog;
    position.ScreenTop = y();
    position.ScreenLeft = x();
    StirwenForm::done(result);
}

void TdlgQuestion::reject()
{
    // Escape presses the cancelling button that is there to press; with none, the
    // dialog stays until it is answered.
    for (QPushButton* button : {butAnnuleer, butNo})
        if (button->isVisible() && button->isEnabled()) {
            // Clicking runs the button's own handler, so Escape ends in done() with mrCancel or
            // mrNo. With mode 1 ticked, Annuleer is hidden and Nee disabled, and Escape does
            // nothing.
            button->click();
            return;
        }
}

bool TdlgQuestion::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the text gives the focus back to an answer button, so the keyboard keeps working
    // on the answers. The event itself is still passed on.
    if (watched == memContent->viewport() && event->type() == QEvent::MouseButtonPress) {
        if (butYes->isVisible() && butYes->isEnabled())
            butYes->setFocus();
        else
            butNo->setFocus();
    }
    return StirwenForm::eventFilter(watched, event);
}

TdlgQuestion& QuestionDialog()
{
    // The dialog is deleted with its parent. QPointer then becomes null, and the next call makes a
    // new dialog instead of using a dangling pointer.
    static QPointer<TdlgQuestion> dialog;
    if (!dialog) dialog = new TdlgQuestion(MainForm());
    return *dialog;
}

// ---- the message functions

namespace {

QuestionDialogHook& Hook()
{
    static QuestionDialogHook hook;
    return hook;
}

QuestionAnswer Present(const QuestionRequest& request)
{
    // The hook is asked first, so with a hook set the dialog is not even created.
    if (Hook()) return Hook()(request);
    TdlgQuestion& dialog = QuestionDialog();
    // A long command disables the main window; its messages must still be answerable.
    TakeDialogOwner(&dialog);
    dialog.setWindowTitle(request.caption);
    dialog.ZetMessage(request.text);
    dialog.Kind = request.kind;
    dialog.RememberMode = request.rememberMode;
    dialog.FocusNo = request.focusNo;
    dialog.ShowCancel = request.showCancel;
    const int result = dialog.exec();
    // The tick can still be read after exec(), because it is cleared at the next showing and not
    // on hiding.
    return {result, dialog.chkRememberAnswer->isChecked()};
}

// A worker never shows a window itself: the main thread shows it for the worker.
QuestionAnswer Show(const QuestionRequest& request)
{
    if (IsMainThread()) return Present(request);
    QuestionAnswer answer;
    // The lambda holds references to the request and to this local answer, so this relies on
    // Synchronize returning only after the lambda has run.
    StwThread::Synchronize([&] { answer = Present(request); });
    return answer;
}

int RememberedAnswer(int questionNumber)
{
    const IniFile file(nsStirwen::UserSettingsPath());
    // The default -1 stands for no stored answer. Question 12, for example, is looked up under key
    // "12".
    return file.ReadInteger(kDefaultAnswer, QString::number(questionNumber), -1);
}

void Remember(int questionNumber, int value)
{
    // A failed write is logged and goes no further: the caller still gets the answer just given,
    // and the question is simply asked again next time.
    try {
        IniFile file(nsStirwen::UserSettingsPath());
        file.WriteInteger(kDefaultAnswer, QString::number(questionNumber), value);
        file.UpdateFile();
    } catch (const StwError& error) {
        StwLog::Log(QStringLiteral("ShowQuestionDialog: ") + error.Message());
    }
}

} // namespace

QuestionDialogHook ZetQuestionDialogHook(QuestionDialogHook hook)
{
    // After the swap the parameter holds the previous hook, which the caller can pass back later
    // to restore it.
    std::swap(Hook(), hook);
    return hook;
}

void ShowError(const QString& message, bool silent)
{
    if (silent) return;
    Show({Vertaal(QStringLiteral("Fout")), Vertaal(message), 2, -1, false, false});
}

void ShowInformation(const QString& message)
{
    Show({Vertaal(QStringLiteral("Informatie")), Vertaal(message), 1, -1, false, false});
}

std::uint8_t AskQuestion(const QString& question, bool withCancel, int forcedAnswer)
{
    return ShowQuestionDialog(0, -1, question, QStringLiteral("Vraag"), withCancel, forcedAnswer);
}

std::uint8_t AskQuestionRemembered(int questionNumber, const QString& question, int forcedAnswer)
{
    return ShowQuestionDialog(questionNumber, 0, question, QStringLiteral("Vraag"), false, forcedAnswer);
}

std::uint8_t AskQuestionRememberedDefault(int questionNumber, int answerToStore, const QString& question,
                                          int forcedAnswer)
{
    return ShowQuestionDialog(questionNumber, answerToStore, question, QStringLiteral("Vraag"), false,
                              forcedAnswer);
}

std::uint8_t AskYesNo(const QString& question, int forcedAnswer)
{
    return ShowYesNoDialog(0, -1, question, QStringLiteral("Vraag"), forcedAnswer);
}

std::uint8_t ShowQuestionDialog(int questionNumber, int rememberMode, const QString& question,
                                const QString& caption, bool withCancel, int forcedAnswer)
{
    // The shift by one leaves 0 free for "not forced": 1 returns 0 (Nee) and 7 returns 6 (Ja).
    // This comes before the settings are read, so a forced answer also overrules a remembered one.
    if (forcedAnswer != 0) return static_cast<std::uint8_t>(forcedAnswer - 1);
    if (questionNumber != 0) {
        const int remembered = RememberedAnswer(questionNumber);
        // Only a stored mrYes counts as Ja. A stored 7, like any other value except -1, returns 0.
        if (remembered != -1) return remembered == mrYes ? 1 : 0;
    }
    const QuestionAnswer answer = Show({caption, Vertaal(question), 0, rememberMode, false, withCancel});
    // Cancelling is never remembered, and number 0 marks a question that has no key to store
    // under.
    if (answer.modalResult != mrCancel && questionNumber != 0 && answer.remember && rememberMode != -1) {
        // A box that fixes the answer is stored only when the answer given is that
        // answer: a "Nee" never comes back as "Ja" next time.
        const int fixed = TdlgQuestion::FixedAnswer(rememberMode);
        // Mode 0 stores the button's own result, 6 or 7. Mode 1 stores 6 after Ja and nothing
        // after Nee; mode 2 stores 7 after Nee.
        if (fixed == 0)
            Remember(questionNumber, answer.modalResult);
        else if ((fixed == mrYes) == (answer.modalResult == mrYes))
            Remember(questionNumber, fixed);
    }
    // Nee becomes 0 so that callers can test for non-zero, but mrCancel then passes such a test
    // too. A caller that offers Annuleer has to check for 2 first.
    return static_cast<std::uint8_t>(answer.modalResult == mrNo ? 0 : answer.modalResult);
}

std::uint8_t ShowYesNoDialog(int /*questionNumber*/, int rememberMode, const QString& question,
                             const QString& caption, int forcedAnswer)
{
    if (forcedAnswer != 0) return static_cast<std::uint8_t>(forcedAnswer - 1);
    const QuestionAnswer answer = Show({caption, Vertaal(question), 0, rememberMode, true, false});
    // The dialog's own buttons give mrYes or mrNo here; mrOk is accepted as yes as well, which a
    // hook may return.
    return answer.modalResult == mrOk || answer.modalResult == mrYes ? 1 : 0;
}

void ShowLastWindowsError()
{
    // errno is copied before anything else, since later calls may change it. It belongs to the
    // calling thread, so it must be read here and not inside the lambda, which may run on the main
    // thread.
    const int systemError = errno;
    const std::uint32_t code = WindowsErrorOf(systemError);
    const QString text = QString::fromLocal8Bit(std::strerror(systemError));
    const QString caption = Vertaal(QStringLiteral("Error")) + QLatin1Char(' ') + QString::number(code);
    const auto show = [&] {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
        TakeDialogOwner(&box);
        box.exec();
    };
    if (IsMainThread())
        show();
    else
        StwThread::Synchronize(show);
    errno = 0;
}
