// Makes the launcher's artwork: the background JPEG, the button bitmaps, the
// program icon and a preview picture, all painted from scratch for a server
// name and a few colours. The same options always give the same bytes.
//
//   make_artwork [--name NAME] [--out DIR] [--base RRGGBB] [--accent RRGGBB]
//                [--play RRGGBB] [--fonts DIR] [--sample-title TEXT] [--form FILE]
//
// The buttons' places come from the window's stored description, so the
// pictures always fit the window they are made for.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/artwork/BmpEncoder.h"
#include "tools/artwork/ByteWriter.h"
#include "tools/artwork/IconEncoder.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/PngEncoder.h"
#include "tools/artwork/PreviewPainter.h"
#include "tools/artwork/SkinBuilder.h"
#include "tools/artwork/Theme.h"

namespace {

// The settings collected from the command line. Each field keeps its default unless a flag
// replaces it.
struct Options {
    artwork::Theme theme;
    std::string out = "generated";
    std::string sampleTitle;
    // The window description of the tree the generator was built from.
    std::string form = TOLV_MAIN_FORM;
};

const char kUsage[] =
    "usage: make_artwork [--name NAME] [--out DIR] [--base RRGGBB] [--accent RRGGBB]\n"
    "                    [--play RRGGBB] [--fonts DIR] [--sample-title TEXT] [--form FILE]\n"
    "  --name          the server name in the wordmark, runes and emblem (default Tolvendrik)\n"
    "  --out           the folder for the files (default ./generated)\n"
    "  --base          the dark stone and metal colour (default 17163a)\n"
    "  --accent        the gold of trims and letters (default d4a550)\n"
    "  --play          the Play button's face (default a3241c)\n"
    "  --fonts         the folder with the DejaVu fonts (default /usr/share/fonts/truetype/dejavu)\n"
    "  --sample-title  the title shown in the preview only (default: the name and a game version)\n"
    "  --form          the window description with the buttons' places (default: ui/MainForm.dfm of the tree)\n";

// Accepts six hex digits in either case, with or without a leading '#'. "#d4a550" and "D4A550"
// both parse, while "fff" and "d4a55g" give nullopt. The digits are checked first, so stoul never
// sees text it cannot read.
std::optional<artwork::Color> ParseHex(const std::string& text)
{
    std::string digits = text.starts_with("#") ? text.substr(1) : text;
    if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    return artwork::Rgb(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
}

// Every flag except --help and -h takes the next argument as its value. A repeated flag keeps its
// last value. Any error or a request for help returns nullopt, and main then prints the usage and
// exits with 2.
std::optional<Options> ParseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") return std::nullopt;
        // A flag in last place has no value to take, so it is rejected here before argv is read
        // past its end.
        if (i + 1 >= argc) {
            std::cerr << "make_artwork: " << flag << " needs a value\n";
            return std::nullopt;
        }
        // The pre-increment consumes the value, so the loop's own ++i moves on to the next flag.
        const std::string value = argv[++i];
        if (flag == "--name") {
            if (value.empty()) {
                std::cerr << "make_artwork: the name must not be empty\n";
                return std::nullopt;
            }
            options.theme.name = value;
        } else if (flag == "--out") {
            options.out = value;
        } else if (flag == "--fonts") {
            options.theme.fontFolder = value;
        } else if (flag == "--form") {
            options.form = value;
        } else if (flag == "--sample-title") {
            options.sampleTitle = value;
        } else if (flag == "--base" || flag == "--accent" || flag == "--play") {
            const std::optional<artwork::Color> color = ParseHex(value);
            if (!color) {
                std::cerr << "make_artwork: " << flag << " takes a colour as RRGGBB, not '" << value << "'\n";
                return std::nullopt;
            }
            if (flag == "--base") options.theme.base = *color;
            if (flag == "--accent") options.theme.accent = *color;
            if (flag == "--play") options.theme.play = *color;
        } else {
            std::cerr << "make_artwork: unknown option " << flag << "\n";
            return std::nullopt;
        }
    }
    // This runs after the loop, so the default title uses the final --name whatever order the
    // flags came in.
    if (options.sampleTitle.empty()) options.sampleTitle = options.theme.name + " 3.3.5.12340";
    return options;
}

// Reads the window description, builds the skin from it and writes every file into the output
// folder. Any failure is thrown as an exception, which main turns into exit status 1.
void WriteSkin(const Options& options)
{
    const std::filesystem::path folder(options.out);
    // Creates the folder and any missing parents; a folder that already exists is left as it is.
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        artwork::WriteFile((folder / name).string(), bytes);
        std::cout << "wrote " << (folder / name).string() << " (" << bytes.size() << " bytes)\n";
    };

    // Binary mode hands the description to ReadLayout byte for byte, with no line-ending
    // translation.
    std::ifstream formFile(options.form, std::ios::binary);
    if (!formFile) throw std::runtime_error("cannot read the window description " + options.form);
    const std::string formText{std::istreambuf_iterator<char>(formFile), std::istreambuf_iterator<char>()};
    // Every button's place in the skin comes from this layout, so the pictures follow the window
    // description and not fixed numbers.
    const artwork::Layout layout = artwork::ReadLayout(formText);

    // Build has to finish first: the preview below paints from the finished skin.
    const artwork::Skin skin = artwork::SkinBuilder(options.theme, layout).Build();
    write("background.jpg", skin.backgroundJpeg);
    for (const artwork::ButtonPicture& button : skin.buttons) {
        // The buttons are written in the order Build added them, each as a 24-bit bitmap named by
        // its fileName.
        write(button.fileName, artwork::EncodeBmp24(button.picture));
    }
    write("MAINICON.ico", artwork::EncodeIcon(skin.icon));
    write("preview.png",
          artwork::EncodePng(artwork::PreviewPainter(options.theme, layout, options.sampleTitle).Paint(skin)));
}

}  // namespace

// Exit status: 2 for bad arguments or help, 1 when writing fails, 0 on success.
int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        WriteSkin(*options);
    } catch (const std::exception& error) {
        std::cerr << "make_artwork: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
