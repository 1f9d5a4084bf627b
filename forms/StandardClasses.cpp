// The stored properties of the form library's own classes.
#include "ClassRegistry.h"
#include "Form.h"
#include "GraphicControl.h"
#include "Image.h"
#include "Label.h"
#include "WebBrowser.h"

namespace forms {

namespace {

// Font.Charset may be written as a number, which is cast straight to the charset, or as one of the
// named constants below.
TFontCharset CharsetValue(const TPropertyValue& value)
{
    if (value.kind == TPropertyValue::Kind::Integer) return static_cast<TFontCharset>(IntValue(value));
    return EnumValue<TFontCharset>(value, {{"ANSI_CHARSET", ANSI_CHARSET},
                                           {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                           {"SYMBOL_CHARSET", SYMBOL_CHARSET},
                                           {"TURKISH_CHARSET", TURKISH_CHARSET},
                                           {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
                                           {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
                                           {"GREEK_CHARSET", GREEK_CHARSET},
                                           {"BALTIC_CHARSET", BALTIC_CHARSET}});
}

// The members of a set value, each looked up in `table`.
template <class Bits>
Bits SetValue(const TPropertyValue& value, std::initializer_list<std::pair<const char*, Bits>> table)
{
    // A value of another kind aborts the read, for example "a set expected, found a string".
    if (value.kind != TPropertyValue::Kind::Set)
        throw EReadError(std::string("a set expected, found a ") + value.KindName());
    // An empty set [] gives no bits.
    Bits bits = 0;
    for (const std::string& item : value.items) {
        bool known = false;
        // Every table entry with the member's name is ORed in. [fsBold, fsItalic] gives fsBold |
        // fsItalic, and a member written twice adds nothing more.
        for (const auto& [name, bit] : table)
            if (item == name) {
                bits = static_cast<Bits>(bits | bit);
                known = true;
            }
        // One unknown member rejects the whole property, not just that member.
        if (!known) throw EReadError("Unknown set member '" + item + "'");
    }
    return bits;
}

// Only the default of a property is drawn by the stand-in; anything else
// is refused rather than shown wrongly.
template <class T>
void OnlyDefault(TClassBuilder<T>& builder, const std::string& property, const std::string& defaultValue)
{
    // The lambda copies property and defaultValue, so the handler keeps its strings after this
    // function returns.
    builder.Property(property, [property, defaultValue](T&, const TPropertyValue& v, TReader&) {
        // Only the identifier equal to the default passes: WordWrap = False is accepted, while
        // WordWrap = True or the string 'False' throws "only False is supported".
        if (v.kind == TPropertyValue::Kind::Identifier && v.text == defaultValue) return;
        throw EReadError("only " + defaultValue + " is supported");
    });
}

void RegisterComponent(TClassRegistry& registry)
{
    // The root of the registered classes; its empty second name marks it as having no registered
    // parent.
    TClassBuilder<TComponent>("TComponent", "")
        .Property("Tag", [](TComponent& c, const TPropertyValue& v, TReader&) { c.Tag = IntValue(v); })
        // A non-visual component's place in the form designer.
        .Ignored("Left")
        .Ignored("Top")
        .Register(registry);
}

void RegisterControl(TClassRegistry& registry)
{
    // Each builder's second name matches its C++ base, as with TImage and TLabel naming
    // TGraphicControl.
    TClassBuilder<TControl>("TControl", "TComponent")
        .Int("Left", &TControl::SetLeft)
        .Int("Top", &TControl::SetTop)
        .Int("Width", &TControl::SetWidth)
        .Int("Height", &TControl::SetHeight)
        .Bool("Visible", &TControl::SetVisible)
        .Bool("Enabled", &TControl::SetEnabled)
        .Property("Align",
                  [](TControl& c, const TPropertyValue& v, TReader&) {
                      // The identifier must be one of these names, for example alClient.
                      c.SetAlign(EnumValue<TAlign>(v, {{"alNone", alNone},
                                                       {"alTop", alTop},
                                                       {"alBottom", alBottom},
                                                       {"alLeft", alLeft},
                                                       {"alRight", alRight},
                                                       {"alClient", alClient}}));
                  })
        .Property("Color", [](TControl& c, const TPropertyValue& v, TReader&) { c.SetColor(ColorValue(v)); })
        .Bool("ParentColor", &TControl::SetParentColor)
        .Bool("ParentFont", &TControl::SetParentFont)
        .Property("Font.Name", [](TControl& c, const TPropertyValue& v, TReader&) { c.Font().SetName(StringValue(v)); })
        .Property("Font.Height",
                  [](TControl& c, const TPropertyValue& v, TReader&) { c.Font().SetHeight(IntValue(v)); })
        .Property("Font.Size", [](TControl& c, const TPropertyValue& v, TReader&) { c.Font().SetSize(IntValue(v)); })
        .Property("Font.Color",
                  [](TControl& c, const TPropertyValue& v, TReader&) { c.Font().SetColor(ColorValue(v)); })
        .Property("Font.Charset",
                  [](TControl& c, const TPropertyValue& v, TReader&) { c.Font().SetCharset(CharsetValue(v)); })
        .Property("Font.Style",
                  [](TControl& c, const TPropertyValue& v, TReader&) {
                      // For example, Font.Style = [fsBold, fsUnderline] sets both bits. A non-set
                      // value or an unknown member throws from SetValue.
                      c.Font().SetStyle(SetValue<TFontStyles>(v, {{"fsBold", fsBold},
                                                                  {"fsItalic", fsItalic},
                                                                  {"fsUnderline", fsUnderline},
                                                                  {"fsStrikeOut", fsStrikeOut}}));
                  })
        .Property("Hint", [](TControl& c, const TPropertyValue& v, TReader&) { c.Hint = StringValue(v); })
        .Property("ShowHint", [](TControl& c, const TPropertyValue& v, TReader&) { c.ShowHint = BoolValue(v); })
        // No hints, cursors, anchored resizing or help in the stand-in.
        .Ignored("ParentShowHint")
        .Ignored("Cursor")
        .Ignored("Anchors")
        .Ignored("HelpType")
        .Ignored("HelpKeyword")
        .Ignored("HelpContext")
        .Event("OnClick", &TControl::OnClick)
        .Event("OnDblClick", &TControl::OnDblClick)
        .Event("OnMouseDown", &TControl::OnMouseDown)
        .Event("OnMouseMove", &TControl::OnMouseMove)
        .Event("OnMouseUp", &TControl::OnMouseUp)
        .Event("OnMouseEnter", &TControl::OnMouseEnter)
        .Event("OnMouseLeave", &TControl::OnMouseLeave)
        .Register(registry);

    // No stored properties of its own. It is registered so TImage and TLabel can name it as
    // parent, and unlike them it is not marked Creatable.
    TClassBuilder<TGraphicControl>("TGraphicControl", "TControl").Register(registry);

    TClassBuilder<TWinControl>("TWinControl", "TControl")
        // No keyboard focus moves between controls in the stand-in.
        .Ignored("TabOrder")
        .Ignored("TabStop")
        .Event("OnKeyPress", &TWinControl::OnKeyPress)
        .Register(registry);
}

void RegisterForm(TClassRegistry& registry)
{
    // TForm names TWinControl, registered just before, as its parent.
    TClassBuilder<TForm>("TForm", "TWinControl")
        .String("Caption", &TForm::SetCaption)
        .Int("ClientWidth", &TForm::SetClientWidth)
        .Int("ClientHeight", &TForm::SetClientHeight)
        .Property("BorderStyle",
                  [](TForm& f, const TPropertyValue& v, TReader&) {
                      // For example, BorderStyle = bsNone.
                      f.SetBorderStyle(EnumValue<TFormBorderStyle>(v, {{"bsNone", bsNone},
                                                                       {"bsSingle", bsSingle},
                                                                       {"bsSizeable", bsSizeable},
                                                                       {"bsDialog", bsDialog},
                                                                       {"bsToolWindow", bsToolWindow},
                                                                       {"bsSizeToolWin", bsSizeToolWin}}));
                  })
        .Property("BorderIcons",
                  [](TForm& f, const TPropertyValue& v, TReader&) {
                      // For example, BorderIcons = [biSystemMenu, biMinimize]; an empty set clears
                      // every icon.
                      f.SetBorderIcons(SetValue<TBorderIcons>(v, {{"biSystemMenu", biSystemMenu},
                                                                  {"biMinimize", biMinimize},
                                                                  {"biMaximize", biMaximize},
                                                                  {"biHelp", biHelp}}));
                  })
        .Bool("KeyPreview", &TForm::SetKeyPreview)
        .Bool("OldCreateOrder", &TForm::SetOldCreateOrder)
        .Property("Position",
                  [](TForm& f, const TPropertyValue& v, TReader&) {
                      f.SetPosition(EnumValue<TPosition>(v, {{"poDesigned", poDesigned},
                                                             {"poDefault", poDefault},
                                                             {"poDefaultPosOnly", poDefaultPosOnly},
                                                             {"poDefaultSizeOnly", poDefaultSizeOnly},
                                                             {"poScreenCenter", poScreenCenter},
                                                             {"poDesktopCenter", poDesktopCenter},
                                                             {"poMainFormCenter", poMainFormCenter},
                                                             {"poOwnerFormCenter", poOwnerFormCenter}}));
                  })
        .Property("PixelsPerInch", [](TForm& f, const TPropertyValue& v, TReader&) { f.PixelsPerInch = IntValue(v); })
        .Property("TextHeight", [](TForm& f, const TPropertyValue& v, TReader&) { f.TextHeight = IntValue(v); })
        .Event("OnCreate", &TForm::OnCreate)
        .Event("OnShow", &TForm::OnShow)
        .Event("OnClose", &TForm::OnClose)
        .Event("OnCloseQuery", &TForm::OnCloseQuery)
        .Register(registry);
}

void RegisterImageAndLabel(TClassRegistry& registry)
{
    TClassBuilder<TImage>("TImage", "TGraphicControl")
        .Creatable()
        .Picture("Picture.Resource", &TImage::Picture)
        .Bool("Center", &TImage::SetCenter)
        .Bool("Transparent", &TImage::SetTransparent)
        .Register(registry);

    // The builder is kept in a variable so the OnlyDefault calls can add to it before Register.
    TClassBuilder<TLabel> label("TLabel", "TGraphicControl");
    label.Creatable()
        .String("Caption", &TLabel::SetCaption)
        .Bool("AutoSize", &TLabel::SetAutoSize)
        .Bool("Transparent", &TLabel::SetTransparent)
        .Bool("ShowAccelChar", &TLabel::SetShowAccelChar);
    // TLabel draws only left-justified text from the top on one line, so these three properties
    // are accepted only at their defaults and refused otherwise.
    OnlyDefault(label, "Alignment", "taLeftJustify");
    OnlyDefault(label, "Layout", "tlTop");
    OnlyDefault(label, "WordWrap", "False");
    label.Register(registry);
}

}  // namespace

// Base classes come first: TComponent, then TControl, TGraphicControl and TWinControl, then TForm
// and the classes built on them.
void RegisterStandardClasses(TClassRegistry& registry)
{
    RegisterComponent(registry);
    RegisterControl(registry);
    RegisterForm(registry);
    RegisterImageAndLabel(registry);
    RegisterWebBrowser(registry);
}

}  // namespace forms
