// Reading a stored window description: the text syntax, the classes and
// properties it names, handlers and fields bound by name, pictures from the
// resolver, and the Loaded notifications after the whole text.
#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "forms/ClassRegistry.h"
#include "forms/FormLayout.h"
#include "forms/FormReader.h"
#include "forms/FormText.h"
#include "forms/Image.h"
#include "forms/Label.h"

namespace forms {
namespace {

using testing::Rgb;

TEST(FormLayout, PlacesOfTheControlsInClientCoordinates)
{
    // Places are in the root's client coordinates, and a child's Left and Top add its parent's:
    // btnInner at (5,6) inside Panel at (10,20) ends at (15,26). A missing Left or Top counts as
    // 0, and the root's own Left is not applied to its children.
    const TStoredLayout layout = ReadStoredLayout(R"(object frmMain: TfrmMain
  Left = 217
  ClientHeight = 633
  ClientWidth = 806
  object imgBackground: TImage
    Width = 806
    Height = 633
  end
  object Panel: TPanel
    Left = 10
    Top = 20
    Width = 100
    Height = 50
    object btnInner: TImageButton
      Left = 5
      Top = 6
      Width = 7
      Height = 8
    end
  end
  object VersionInfo: TVersionInfo
    Left = 512
    Top = 584
  end
end)");
    EXPECT_EQ(layout.name, "frmMain");
    EXPECT_EQ(layout.clientWidth, 806);
    EXPECT_EQ(layout.clientHeight, 633);
    struct Expected {
        const char* name;
        const char* className;
        int left, top, width, height;
    } expected[] = {
        {"imgBackground", "TImage", 0, 0, 806, 633},  // no Left or Top: at the corner
        {"Panel", "TPanel", 10, 20, 100, 50},
        {"btnInner", "TImageButton", 15, 26, 7, 8},  // moved by its parent
    };
    // VersionInfo has Left and Top but no Width or Height, so it is left out. Only three places
    // remain, in text order.
    ASSERT_EQ(layout.controls.size(), std::size(expected)) << "the component without a size is no control";
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TStoredPlace& place = layout.controls[i];
        EXPECT_EQ(place.name, expected[i].name);
        EXPECT_EQ(place.className, expected[i].className);
        EXPECT_EQ((std::vector<int>{place.left, place.top, place.width, place.height}),
                  (std::vector<int>{expected[i].left, expected[i].top, expected[i].width, expected[i].height}))
            << place.name;
    }
    // Control returns the entry inside controls itself. It throws EReadError for a name that has
    // no place.
    EXPECT_EQ(&layout.Control("btnInner"), &layout.controls[2]);
    EXPECT_THROW(layout.Control("VersionInfo"), EReadError);
}

TEST(FormLayout, APlaceThatIsNoIntegerOrABrokenTextIsAnError)
{
    // A non-integer Width is refused, and so is a text that stops before its 'end' lines.
    EXPECT_THROW(
        ReadStoredLayout("object f: TForm\n  object a: TImage\n    Width = 'wide'\n    Height = 1\n  end\nend"),
        EReadError);
    EXPECT_THROW(ReadStoredLayout("object f: TForm\n  object a: TImage\n"), EReadError);
}

TEST(FormText, ValuesOfEveryKind)
{
    // The values cover every kind. $00FF is hex 255, and quotes are doubled inside strings. #13#10
    // are character codes, and + joins strings across lines. A code above 255 (#$20AC) becomes its
    // UTF-8 bytes. An identifier and a dotted reference stay text. Sets become item lists. Hex
    // inside braces becomes bytes, even across a line break. A parenthesised list holds mixed
    // items.
    const TStoredObject root = ParseFormText(R"(object Root: TThing
  Count = -12
  Mask = $00FF
  Ratio = 1.5
  Text = 'it''s'#13#10'two' +
    ' lines'#$20AC
  Kind = bsNone
  Ref = frmMain.btnPlay
  Style = [fsBold, fsItalic]
  Empty = []
  Data = {4C00
    0001}
  Items = ('a' 1 x)
  object Child: TOther
    Name.Deep = 'x'
  end
end)");
    // Count through Items make ten; the child's property belongs to the child and is not counted
    // here.
    ASSERT_EQ(root.properties.size(), 10u);
    EXPECT_EQ(root.name, "Root");
    EXPECT_EQ(root.className, "TThing");
    auto value = [&](int i) -> const TPropertyValue& { return root.properties[i].value; };
    EXPECT_EQ(value(0).integer, -12);
    EXPECT_EQ(value(1).integer, 255);
    EXPECT_EQ(value(2).number, 1.5);
    EXPECT_EQ(value(3).text, "it's\r\ntwo lines\xE2\x82\xAC");
    EXPECT_EQ(value(4).text, "bsNone");
    EXPECT_EQ(value(4).kind, TPropertyValue::Kind::Identifier);
    EXPECT_EQ(value(5).text, "frmMain.btnPlay");
    EXPECT_EQ(value(6).items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(value(7).items.empty());
    EXPECT_EQ(value(8).bytes, (std::vector<std::uint8_t>{0x4C, 0x00, 0x00, 0x01}));
    EXPECT_EQ(value(9).list.size(), 3u);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].properties[0].name, "Name.Deep");
    EXPECT_EQ(root.children[0].line, 14);
    EXPECT_EQ(root.properties[3].line, 5);
}

TEST(FormText, CharacterCodesUpTo255StayBytes)
{
    // #252 is kept as the single byte 0xFC rather than being UTF-8 encoded like codes above 255.
    const TStoredObject root = ParseFormText("object A: T\n  S = 'T'#252'rk'\nend");
    EXPECT_EQ(root.properties[0].value.text, "T\xFCrk");
}

TEST(FormText, SyntaxErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"object A: T\n  X = 'open\nend", "line 2: unterminated string"},
        {"object A: T\n  X = 1\n", "line 3: 'end' expected"},
        {"object A: T\n  X 1\nend", "line 2: '=' expected"},
        {"object A: T\nend\nextra", "line 3: text after the final 'end'"},
        {"inherited A: T\nend", "line 1: 'inherited' descriptions are not supported"},
        {"object A: T\n  X = <\n  item end>\nend", "line 2: collections are not supported"},
        {"object A: T\n  X = {4C0}\nend", "odd number of digits"},
        {"object A: T\n  X = #\nend", "character code expected"},
        {"object A: T\n  X = 'a' +\nend", "string expected after '+'"},
        {"object A: T\n  X = 99999999999999999999\nend", "number out of range"},
        {"thing A: T\nend", "'object' expected"},
        {"", "a name was expected"},
    };
    for (const Case& c : cases) {
        try {
            ParseFormText(c.text);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(FormText, DeepNestingIsRefusedNotFollowed)
{
    std::string text;
    // A thousand nested headers and a thousand open parentheses must both end in EReadError. The
    // parser must not descend once per level until the stack runs out.
    for (int i = 0; i < 1000; ++i) text += "object A: T\n";
    EXPECT_THROW(ParseFormText(text), EReadError);
    EXPECT_THROW(ParseFormText("object A: T\n  X = " + std::string(1000, '(') + "\nend"), EReadError);
}

// A component that records its loading and the order of Loaded calls.
std::vector<std::string>* loadedLog = nullptr;

// A non-visual component, registered below with an integer property Value. SetValue records
// whether csLoading was set at the moment the reader applied the value.
class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner) : TComponent(owner) {}
    void SetValue(int v)
    {
        value = v;
        loadingWhenSet = InState(csLoading);
    }
    void Loaded() override
    {
        // The name is logged with "(loading)" if the flag is still set before the base Loaded, and
        // "->done" is appended once the base call has cleared it. The expected
        // "Probe(loading)->done" shows that TComponent::Loaded is what clears csLoading.
        if (loadedLog) loadedLog->push_back(Name() + (InState(csLoading) ? "(loading)" : ""));
        TComponent::Loaded();
        if (loadedLog) loadedLog->back() += InState(csLoading) ? "" : "->done";
    }
    int value = 0;
    bool loadingWhenSet = false;
};

class LoggingImage : public TImage {
public:
    using TImage::TImage;
    void Loaded() override
    {
        if (loadedLog) loadedLog->push_back(Name());
        TImage::Loaded();
    }
};

// The reader fills these public pointers through TFormBindings, matched by component name. Loaded
// logs "form" so the order relative to the components can be checked.
class TestedForm : public TForm {
public:
    explicit TestedForm(TComponent* owner) : TForm(owner) {}
    void Loaded() override
    {
        if (loadedLog) loadedLog->push_back("form");
        TForm::Loaded();
    }
    TImage* imgBackground = nullptr;
    TLabel* lblTitle = nullptr;
    TImage* imgTitleBar = nullptr;
    TProbe* Probe = nullptr;
};

// The description sets the form's own properties and an 80 x 60 background image with a resource
// picture. It adds a label with its own bold font, a transparent 80 x 30 title strip with a mouse
// handler, and a non-visual probe that carries a place.
const char* const kDescription = R"(object frmMain: TTestedForm
  Left = 217
  Top = 147
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Tolvendrik'
  ClientHeight = 60
  ClientWidth = 80
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnKeyPress = FormKeyPress
  PixelsPerInch = 96
  TextHeight = 13
  object imgBackground: TLoggingImage
    Left = 0
    Top = 0
    Width = 80
    Height = 60
    Align = alClient
    Center = True
    Picture.Resource = 'background.bmp'
  end
  object lblTitle: TLabel
    Left = 35
    Top = 10
    Width = 40
    Height = 16
    AutoSize = False
    Caption = 'Tolvendrik'
    Font.Charset = TURKISH_CHARSET
    Font.Color = clWhite
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object imgTitleBar: TLoggingImage
    Left = 0
    Top = 0
    Width = 80
    Height = 30
    Transparent = True
    OnMouseDown = imgTitleBarMouseDown
  end
  object Probe: TProbe
    Value = 7
    Left = 512
    Top = 584
  end
end
)";

class FormReaderTest : public ::testing::Test {
protected:
    FormReaderTest()
    {
        loadedLog = &log;
        registry = TClassRegistry::Global();
        // TTestedForm is registered without Creatable: the root maps onto the form object that
        // already exists. The other two must be Creatable so the reader can construct them as
        // children.
        TClassBuilder<TestedForm>("TTestedForm", "TForm").Register(registry);
        TClassBuilder<LoggingImage>("TLoggingImage", "TImage").Creatable().Register(registry);
        TClassBuilder<TProbe>("TProbe", "TComponent").Creatable().Int("Value", &TProbe::SetValue).Register(registry);
        // The picture is 80 x 60 of 0x203040, the form's client size, so the paint test can expect
        // that colour anywhere the title leaves untouched.
        resources["background.bmp"] = testing::MakeBmp(
            testing::PixelRows(60, std::vector<std::uint32_t>(80, 0x203040)));
        form = std::make_unique<TestedForm>(nullptr);
        Bind();
    }
    // The fixture clears the global pointer so that no Loaded call after the test writes into the
    // destroyed log.
    ~FormReaderTest() override { loadedLog = nullptr; }

    // The handlers and the fields of the current form.
    void Bind()
    {
        // The bindings start empty for each form. Field ties a component name in the text to the
        // form's member, and Handler ties an "OnX = Name" value to a callable of one event type;
        // naming it under another event type is an error.
        bindings = TFormBindings{};
        bindings.Field("imgBackground", form->imgBackground);
        bindings.Field("lblTitle", form->lblTitle);
        bindings.Field("imgTitleBar", form->imgTitleBar);
        bindings.Field("Probe", form->Probe);
        bindings.Handler<TNotifyEvent>("FormCreate", [this](TObject*) { log.push_back("FormCreate"); });
        bindings.Handler<TKeyPressEvent>("FormKeyPress",
                                         [this](TObject*, char& key) { log.push_back(std::string("key ") + key); });
        bindings.Handler<TMouseEvent>("imgTitleBarMouseDown",
                                      [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("drag"); });
    }

    void Read(std::string_view text)
    {
        // The resolver returns an empty span for an unknown name, which the reader reports as a
        // picture that is not built into the program. A found span points into the map entry,
        // which lives as long as the fixture.
        ReadForm(
            *form, text, bindings,
            [this](std::string_view name) {
                auto it = resources.find(std::string(name));
                if (it == resources.end()) return std::span<const std::uint8_t>{};
                return std::span<const std::uint8_t>(it->second);
            },
            registry);
    }
    std::string ErrorOf(const std::string& text)
    {
        // Each case gets a fresh form and fresh bindings, so components left by an earlier case
        // cannot raise a duplicate-name error.
        form = std::make_unique<TestedForm>(nullptr);
        Bind();
        try {
            Read(text);
        } catch (const EReadError& e) {
            return e.what();
        }
        return "no error";
    }

    // Members are destroyed in reverse order, so the form and bindings go before app.
    testing::AppFixture app;
    std::vector<std::string> log;
    TClassRegistry registry;
    std::map<std::string, std::vector<std::uint8_t>> resources;
    std::unique_ptr<TestedForm> form;
    TFormBindings bindings;
};

TEST_F(FormReaderTest, BuildsTheFormItsControlsAndComponentsInOrder)
{
    // BorderIcons = [] reads as 0. The four components appear in creation order, and only three
    // are controls. Probe's Value 7 is applied while csLoading is set.
    Read(kDescription);
    EXPECT_EQ(form->Name(), "frmMain");
    EXPECT_EQ(form->Caption(), "Tolvendrik");
    EXPECT_EQ(form->ClientWidth(), 80);
    EXPECT_EQ(form->BorderStyle(), bsNone);
    EXPECT_EQ(form->BorderIcons(), 0);
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form->Position(), poDesktopCenter);
    EXPECT_EQ(form->Font().Height(), -11);

    ASSERT_NE(form->imgBackground, nullptr);
    ASSERT_NE(form->lblTitle, nullptr);
    ASSERT_NE(form->imgTitleBar, nullptr);
    ASSERT_NE(form->Probe, nullptr);
    EXPECT_EQ(form->Components().size(), 4u);
    EXPECT_EQ(form->Components()[0], form->imgBackground) << "creation order";
    EXPECT_EQ(form->Components()[3], form->Probe);
    EXPECT_EQ(form->ControlCount(), 3) << "the probe is no control";
    EXPECT_EQ(form->imgBackground->Parent(), form.get());
    EXPECT_EQ(form->Probe->value, 7);
    EXPECT_TRUE(form->Probe->loadingWhenSet) << "properties are set while loading";

    EXPECT_EQ(form->lblTitle->Caption(), "Tolvendrik");
    EXPECT_FALSE(form->lblTitle->ParentFont());
    EXPECT_EQ(form->lblTitle->Font().Charset(), TURKISH_CHARSET);
    EXPECT_EQ(form->lblTitle->Font().Style(), fsBold);
    EXPECT_EQ(form->lblTitle->Font().Color(), clWhite);
    EXPECT_EQ(form->lblTitle->Width(), 40);
    EXPECT_TRUE(form->imgBackground->Center());
    EXPECT_EQ(form->imgBackground->Picture().Width(), 80);
}

TEST_F(FormReaderTest, LoadedAfterTheWholeTextFormFirstThenCreationOrder)
{
    Read(kDescription);
    // Loaded runs after the whole text, form first, then the components in creation order.
    // lblTitle is a plain TLabel, so it logs nothing. With OldCreateOrder False, FormCreate is
    // absent.
    EXPECT_EQ(log, (std::vector<std::string>{"form", "imgBackground", "imgTitleBar", "Probe(loading)->done"}))
        << "no creation handler: the application runs it after the construction";
    for (TComponent* c : form->Components()) EXPECT_FALSE(c->InState(csLoading)) << c->Name();
    EXPECT_FALSE(form->InState(csLoading));
}

TEST_F(FormReaderTest, OldCreateOrderRunsTheCreationHandlerAtTheEnd)
{
    std::string text = kDescription;
    // 22 is the length of "OldCreateOrder = False". With True, ReadForm itself runs FormCreate
    // last.
    text.replace(text.find("OldCreateOrder = False"), 22, "OldCreateOrder = True");
    Read(text);
    EXPECT_EQ(log.back(), "FormCreate");
}

TEST_F(FormReaderTest, EventsAreBoundByHandlerName)
{
    Read(kDescription);
    ASSERT_TRUE(form->OnCreate);
    // The point (50,5) lies in imgTitleBar (0,0,80,30) and above the label, which starts at y =
    // 10. The press must therefore reach the bound drag handler after the repaint.
    form->DoCreate();
    char key = 'x';
    form->OnKeyPress(form.get(), key);
    form->Repaint();
    form->HostMouseDown(platform::MouseButton::Left, 0, 50, 5, false);
    EXPECT_EQ(log.back(), "drag");
    EXPECT_EQ(log[log.size() - 2], "key x");
    EXPECT_EQ(log[log.size() - 3], "FormCreate");
}

TEST_F(FormReaderTest, ReadFormPaintsLikeTheDescriptionSays)
{
    Read(kDescription);
    form->Repaint();
    // (2,40) is below the title strip. In the label's box some pixel must differ from the
    // background. (20,5) lies in the transparent strip that has no picture, left of the label.
    EXPECT_EQ(Rgb(form->Surface(), 2, 40), 0x203040u) << "the background picture covers the form";
    bool titleInk = false;
    for (int x = 35; x < 75; ++x)
        for (int y = 10; y < 26; ++y) titleInk |= Rgb(form->Surface(), x, y) != 0x203040u;
    EXPECT_TRUE(titleInk) << "the title is drawn over the background";
    EXPECT_EQ(Rgb(form->Surface(), 20, 5), 0x203040u) << "the title strip draws nothing";
}

TEST_F(FormReaderTest, MistakesAreClearErrors)
{
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown class", "object F: TTestedForm\n  object X: TFancy\n  end\nend", "line 2: class TFancy not found"},
        {"unknown property", "object F: TTestedForm\n  object lblTitle: TLabel\n    Colour = clRed\n  end\nend",
         "line 3: class TLabel has no property Colour"},
        {"unknown form property", "object F: TTestedForm\n  Stretchy = True\nend",
         "line 2: class TTestedForm has no property Stretchy"},
        {"wrong kind of value", "object F: TTestedForm\n  ClientWidth = 'wide'\nend",
         "line 2: F.ClientWidth: an integer expected, found a string"},
        {"unknown enumeration value", "object F: TTestedForm\n  BorderStyle = bsRound\nend", "Unknown value 'bsRound'"},
        {"unbound handler", "object F: TTestedForm\n  OnShow = FormShow\nend",
         "The form has no handler 'FormShow' for OnShow"},
        {"handler of another type", "object F: TTestedForm\n  OnShow = FormKeyPress\nend",
         "Handler 'FormKeyPress' does not fit the event OnShow"},
        {"missing picture", "object F: TTestedForm\n  object I: TImage\n    Picture.Resource = 'nope.bmp'\n  end\nend",
         "line 3: I.Picture.Resource: The picture 'nope.bmp' is not built into the program"},
        {"field of another class", "object F: TTestedForm\n  object lblTitle: TImage\n  end\nend",
         "the form's field lblTitle does not take a TImage"},
        {"duplicate name", "object F: TTestedForm\n  object A: TImage\n  end\n  object A: TImage\n  end\nend",
         "line 4: a component named A already exists"},
        {"control inside a non-visual component",
         "object F: TTestedForm\n  object P: TProbe\n    object I: TImage\n    end\n  end\nend",
         "control I lies in no windowed control"},
        {"abstract class", "object F: TTestedForm\n  object C: TControl\n  end\nend",
         "class TControl cannot be created here"},
        {"not a form at the root", "object F: TImage\nend", "is not a form"},
        {"unsupported label setting", "object F: TTestedForm\n  object L: TLabel\n    WordWrap = True\n  end\nend",
         "only False is supported"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(FormReaderTest, DamagedPictureIsAnErrorNamingTheProperty)
{
    // The signature is present but the headers are cut. The graphic's own error is reported with
    // the line and the property path in front of it.
    resources["broken.bmp"] = {'B', 'M', 1, 2, 3};
    const std::string error = ErrorOf(
        "object F: TTestedForm\n  object I: TImage\n    Picture.Resource = 'broken.bmp'\n  end\nend");
    EXPECT_NE(error.find("line 3: I.Picture.Resource: Bitmap image is not valid"), std::string::npos) << error;
}

TEST_F(FormReaderTest, UnregisteredFormClassReadsAsAPlainForm)
{
    // An unregistered root class is read as a plain form, while an unregistered child class is an
    // error.
    Read("object frmOther: TfrmOther\n  Caption = 'x'\n  ClientWidth = 10\nend");
    EXPECT_EQ(form->Caption(), "x");
}

TEST_F(FormReaderTest, StoredVisibleFormShowsOnlyAfterLoading)
{
    bool shownWhileLoading = false;
    // The handler records whether Probe was still unbound when it ran. A stored Visible = True
    // must show the form only after all components are read.
    form->OnShow = [&](TObject*) { shownWhileLoading = form->Probe == nullptr; };
    Read("object F: TTestedForm\n  Visible = True\n  object Probe: TProbe\n  end\nend");
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(shownWhileLoading);
}

}  // namespace
}  // namespace forms
