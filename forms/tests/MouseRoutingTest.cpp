// How a form hands mouse input to its controls: the topmost visible and
// enabled control gets a press, a left press captures, a release inside
// clicks before MouseUp, the double-click order, and enter and leave worked
// out when the message queue runs empty.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "forms/SysUtils.h"

namespace forms {
namespace {

using platform::MouseButton;
using testing::RecordingControl;
using Log = std::vector<std::string>;

// A form that records the enter and leave messages its children forward.
class RecordingForm : public testing::TestForm {
public:
    // Sized 100 x 60, so points right of 60 or below 40 hit the form itself.
    explicit RecordingForm(Log& log) : TestForm(100, 60), log_(log) {}
    void Dispatch(TMessage& message) override
    {
        // LParam carries the control the message is about; null stands for the form, which is
        // logged as self.
        if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) {
            const auto* from = reinterpret_cast<TControl*>(message.LParam);
            log_.push_back(std::string("form.") + (message.Msg == CM_MOUSEENTER ? "Enter" : "Leave") + "(" +
                           (from ? from->Name() : "self") + ")");
        }
        // Every message is passed on, so the recording never changes routing.
        TestForm::Dispatch(message);
    }

private:
    Log& log_;
};

class MouseRouting : public ::testing::Test {
protected:
    // Members are built in declaration order: app, then log, then form, which is handed log by
    // reference.
    MouseRouting() : form(log)
    {
        // A and B overlap at x 30..39; B lies over A.
        a = new RecordingControl(form, "A", TRect{10, 10, 40, 40}, 0xFF0000, log);
        // B is made after A, so B is the topmost control where they overlap.
        b = new RecordingControl(form, "B", TRect{30, 10, 60, 40}, 0x00FF00, log);
    }
    void Down(int x, int y, MouseButton button = MouseButton::Left, bool dbl = false)
    {
        // Shift is 0; dbl marks the press as the second one of a double-click.
        form.HostMouseDown(button, 0, x, y, dbl);
    }
    void Up(int x, int y, MouseButton button = MouseButton::Left) { form.HostMouseUp(button, 0, x, y); }
    void Move(int x, int y) { form.HostMouseMove(0, x, y); }
    // Only the entries naming controls (not the form's forwarded copies).
    Log Taken()
    {
        // Entries beginning with "form." are dropped by a prefix check (rfind at 0), and the log
        // is cleared so that each call sees only entries made since the last call.
        Log out;
        for (const std::string& entry : log)
            if (entry.rfind("form.", 0) != 0) out.push_back(entry);
        log.clear();
        return out;
    }

    testing::AppFixture app;
    Log log;
    RecordingForm form;
    RecordingControl* a;
    RecordingControl* b;
};

TEST_F(MouseRouting, PressGoesToTheTopmostVisibleEnabledControl)
{
    struct Case {
        const char* what;
        bool bVisible, bEnabled;
        int x;
        std::string expected;
    };
    // Logged coordinates are relative to the control that was hit: x 35 on B (left 30) gives 5 and
    // on A (left 10) gives 25, while y 15 minus top 10 gives 5.
    const Case cases[] = {
        {"B lies over A", true, true, 35, "B.Down(R 5,5)"},
        {"only A there", true, true, 15, "A.Down(R 5,5)"},
        {"hidden B lets A have it", false, true, 35, "A.Down(R 25,5)"},
        {"disabled B lets A have it", true, false, 35, "A.Down(R 25,5)"},
    };
    for (const Case& c : cases) {
        b->SetVisible(c.bVisible);
        b->SetEnabled(c.bEnabled);
        // Right-button presses take no capture, so nothing carries over between cases, and B's
        // state is set afresh each time on the shared fixture.
        Down(c.x, 15, MouseButton::Right);
        Up(c.x, 15, MouseButton::Right);
        const Log taken = Taken();
        ASSERT_FALSE(taken.empty()) << c.what;
        EXPECT_EQ(taken[0], c.expected) << c.what;
    }
}

TEST_F(MouseRouting, PressOnNoControlGoesToTheForm)
{
    int formPresses = 0;
    // The form receives its own client coordinates, unshifted.
    form.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        ++formPresses;
        EXPECT_EQ(x, 80);
        EXPECT_EQ(y, 50);
    };
    Down(80, 50);
    Up(80, 50);
    EXPECT_EQ(formPresses, 1);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(MouseRouting, ClickOnReleaseInsideBeforeMouseUp)
{
    Down(15, 15);
    // A left press captures A and marks a click pending; the release inside A clears the capture
    // and fires Click before Up.
    EXPECT_EQ(form.CaptureControl(), a);
    EXPECT_TRUE(a->ClickPending());
    Up(16, 16);
    EXPECT_EQ(form.CaptureControl(), nullptr);
    EXPECT_EQ(Taken(), (Log{"A.Down(L 5,5)", "A.Click", "A.Up(L 6,6)"}));
}

TEST_F(MouseRouting, CaptureKeepsMovesAndTheReleaseWithThePressedControl)
{
    Down(15, 15);
    Move(50, 20);  // over B
    Move(90, 55);  // over no control
    Up(90, 55);    // released outside: no click
    // While A holds the capture, every move and the release go to A in A's coordinates (50 - 10 =
    // 40, 20 - 10 = 10). A release outside A's 30 x 30 bounds gives no Click.
    EXPECT_EQ(Taken(), (Log{"A.Down(L 5,5)", "A.Move(40,10)", "A.Move(80,45)", "A.Up(L 80,45)"}));

    Down(15, 15);
    Move(90, 55);
    Move(20, 20);
    Up(20, 20);  // back inside: click
    EXPECT_EQ(Taken(), (Log{"A.Down(L 5,5)", "A.Move(80,45)", "A.Move(10,10)", "A.Click", "A.Up(L 10,10)"}));
}

TEST_F(MouseRouting, DoubleClickOrder)
{
    Down(15, 15);
    Up(15, 15);
    // The double press raises DblClick before its Down, clears the pending click and still
    // captures, so its release gives no second Click.
    Down(15, 15, MouseButton::Left, true);
    EXPECT_FALSE(a->ClickPending());
    EXPECT_EQ(form.CaptureControl(), a);
    Up(15, 15);
    EXPECT_EQ(Taken(),
              (Log{"A.Down(L 5,5)", "A.Click", "A.Up(L 5,5)", "A.DblClick", "A.Down(L,double 5,5)", "A.Up(L 5,5)"}));
}

TEST_F(MouseRouting, RightAndMiddlePressesTakeNoCapture)
{
    Down(15, 15, MouseButton::Right);
    EXPECT_EQ(form.CaptureControl(), nullptr);
    Move(50, 15);
    Up(50, 15, MouseButton::Right);
    Down(15, 15, MouseButton::Middle);
    Up(15, 15, MouseButton::Middle);
    // Without capture, the move to 50,15 and the right release go to B, the control under the
    // pointer.
    EXPECT_EQ(Taken(), (Log{"A.Down(R 5,5)", "B.Move(20,5)", "B.Up(R 20,5)", "A.Down(M 5,5)", "A.Up(M 5,5)"}));
}

TEST_F(MouseRouting, RightButtonDuringALeftPressGoesToTheCapturingControl)
{
    Down(15, 15);
    // A right press during A's capture goes to A at 50 - 10 = 40, and its release leaves A's
    // capture in place.
    Down(50, 15, MouseButton::Right);
    Up(50, 15, MouseButton::Right);
    EXPECT_EQ(form.CaptureControl(), a) << "the right release leaves the capture";
    Up(15, 15);
    EXPECT_EQ(Taken(), (Log{"A.Down(L 5,5)", "A.Down(R 40,5)", "A.Up(R 40,5)", "A.Click", "A.Up(L 5,5)"}));
}

TEST_F(MouseRouting, ShiftCarriesTheButtonsHeld)
{
    TShiftState down = 0, up = 0;
    a->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) { down = s; };
    a->OnMouseUp = [&](TObject*, TMouseButton, TShiftState s, int, int) { up = s; };
    // The press adds the pressed button, so ssShift becomes ssShift | ssLeft; the release removes
    // the released button from the state it is given.
    form.HostMouseDown(MouseButton::Left, ssShift, 15, 15, false);
    form.HostMouseUp(MouseButton::Left, ssShift | ssLeft, 15, 15);
    EXPECT_EQ(down, ssShift | ssLeft);
    EXPECT_EQ(up, ssShift);
}

TEST_F(MouseRouting, EnterAndLeaveAreWorkedOutWhenTheQueueRunsEmpty)
{
    // Moves are delivered at once, but enter and leave wait for Idle, which compares the control
    // under the pointer with the last one.
    Move(15, 15);
    EXPECT_EQ(Taken(), (Log{"A.Move(5,5)"})) << "nothing before the idle time";
    form.Idle();
    EXPECT_EQ(Taken(), (Log{"A.Enter"}));
    form.Idle();
    EXPECT_TRUE(Taken().empty()) << "no change, no message";
    Move(35, 15);
    form.Idle();
    EXPECT_EQ(Taken(), (Log{"B.Move(5,5)", "A.Leave", "B.Enter"}));
    Move(80, 50);
    form.Idle();
    EXPECT_EQ(Taken(), (Log{"B.Leave"})) << "the form itself is entered";
    EXPECT_EQ(form.MouseControl(), &form);
    Move(15, 15);
    // The pointer reached A and then left the window before Idle, so that pass sees only the
    // outside state: A gets neither Enter nor Leave, and MouseControl becomes null.
    form.HostMouseLeft();
    form.Idle();
    EXPECT_EQ(Taken(), (Log{"A.Move(5,5)"})) << "moved onto A and out of the window before the idle time";
    EXPECT_EQ(form.MouseControl(), nullptr);
}

TEST_F(MouseRouting, WhileCapturedOnlyTheCapturingControlHearsEnterAndLeave)
{
    Move(15, 15);
    form.Idle();
    Down(15, 15);
    Taken();
    Move(50, 15);  // onto B
    form.Idle();
    Move(90, 50);  // onto the form
    form.Idle();
    Move(15, 15);  // back onto A
    form.Idle();
    Up(15, 15);
    // Under capture, moves keep going to A (50 - 10 = 40, 90 - 10 = 80), and Leave and Enter are
    // told only to A, never to B or the form.
    EXPECT_EQ(Taken(),
              (Log{"A.Move(40,5)", "A.Leave", "A.Move(80,40)", "A.Move(5,5)", "A.Enter", "A.Click", "A.Up(L 5,5)"}));
}

TEST_F(MouseRouting, DisabledControlsTakePartInEnterAndLeave)
{
    b->SetEnabled(false);
    Move(50, 15);
    form.Idle();
    // Point 50,15 lies only on B, which is disabled, so the move goes to the form; yet B still
    // becomes MouseControl and hears Enter.
    EXPECT_EQ(Taken(), (Log{"B.Enter"})) << "the move went to the form beneath, the enter to B";
    EXPECT_EQ(form.MouseControl(), b);
    Move(15, 15);
    form.Idle();
    EXPECT_EQ(Taken(), (Log{"A.Move(5,5)", "B.Leave", "A.Enter"}));
}

TEST_F(MouseRouting, EnterAndLeaveAreForwardedToTheParentNamingTheChild)
{
    Move(15, 15);
    form.Idle();
    Move(80, 50);
    form.Idle();
    Log forwarded;
    // Each child's Enter and Leave also reaches the form naming that child, and the form's own
    // entry names itself.
    for (const std::string& e : log)
        if (e.rfind("form.", 0) == 0) forwarded.push_back(e);
    EXPECT_EQ(forwarded, (Log{"form.Enter(A)", "form.Leave(A)", "form.Enter(self)"}));
}

TEST_F(MouseRouting, ControlDestroyedWhileCapturedIsForgotten)
{
    Move(15, 15);
    form.Idle();
    Down(15, 15);
    // Deleting the captured control clears both the capture and MouseControl, so the move, release
    // and idle pass that follow run with neither pointing at it.
    delete a;
    EXPECT_EQ(form.CaptureControl(), nullptr);
    EXPECT_EQ(form.MouseControl(), nullptr);
    Move(16, 16);
    Up(16, 16);
    form.Idle();
}

TEST_F(MouseRouting, ErrorInAHandlerIsReportedAndInputGoesOn)
{
    // OnClick throws during the release: the box shows the text with a full stop added, the
    // capture is still released, and the next press is routed as usual.
    a->OnClick = [](TObject*) { throw Exception("Boom"); };
    Down(15, 15);
    Up(15, 15);
    ASSERT_EQ(app.windows.messageBoxes.size(), 1u);
    EXPECT_EQ(app.windows.messageBoxes[0].text, "Boom.");
    EXPECT_EQ(form.CaptureControl(), nullptr);
    Down(15, 15, MouseButton::Right);
    EXPECT_EQ(Taken().back(), "A.Down(R 5,5)");
}

// Broadcast: windowless children first, then windowed ones, each in
// insertion order, until one answers.
class Answering : public TWinControl {
public:
    Answering(TForm& form, std::string name, Log& log, std::intptr_t answer)
        : TWinControl(&form), log_(log), answer_(answer)
    {
        SetName(std::move(name));
        SetParent(&form);
    }
    // Logs its name and answers with a fixed Result; a nonzero answer stops the broadcast.
    void Dispatch(TMessage& message) override
    {
        log_.push_back(Name());
        message.Result = answer_;
    }

private:
    Log& log_;
    std::intptr_t answer_;
};

TEST_F(MouseRouting, BroadcastOrderAndEarlyStop)
{
    // Windowed and windowless children are added alternately, and all of them answer 0, so every
    // one is reached.
    testing::TestForm host(10, 10);
    Log order;
    new Answering(host, "W1", order, 0);
    new RecordingControl(host, "G1", TRect{}, 0, order);
    new Answering(host, "W2", order, 0);
    new RecordingControl(host, "G2", TRect{}, 0, order);
    TMessage message{CM_BUTTONPRESSED, 0, 0, 0};
    host.Broadcast(message);
    // Recording controls log nothing for this message; log their turn by
    // their position among the windowed ones instead.
    EXPECT_EQ(order, (Log{"W1", "W2"}));
    // Controls lists the windowless G1 and G2 ahead of W1 and W2, even though they were inserted
    // between them.
    EXPECT_EQ(host.Controls(0)->Name(), "G1");
    EXPECT_EQ(host.Controls(1)->Name(), "G2");
    EXPECT_EQ(host.Controls(2)->Name(), "W1");
    EXPECT_EQ(host.Controls(3)->Name(), "W2");

    Log stopped;
    testing::TestForm second(10, 10);
    new Answering(second, "X", stopped, 0);
    // Y answers 7, so Z is never reached and the message keeps Result 7.
    new Answering(second, "Y", stopped, 7);
    new Answering(second, "Z", stopped, 0);
    TMessage m2{CM_BUTTONPRESSED, 0, 0, 0};
    second.Broadcast(m2);
    EXPECT_EQ(stopped, (Log{"X", "Y"}));
    EXPECT_EQ(m2.Result, 7);
}

}  // namespace
}  // namespace forms
