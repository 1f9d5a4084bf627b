// Writes the places of a stored window description's controls as plain text,
// for scripts that must press and look at the window where it really is:
//
//   make_form_layout <description.dfm> <output.txt>
//
// The first line is the form with its client size, then one line per
// control in stored order, its place in the form's client area:
//
//   frmMain 0 0 806 633
//   btnPlay 679 533 105 76
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "forms/FormLayout.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_form_layout <description.dfm> <output.txt>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const forms::TStoredLayout layout = forms::ReadStoredLayout(text);

        std::ostringstream lines;
        lines << layout.name << " 0 0 " << layout.clientWidth << ' ' << layout.clientHeight << '\n';
        for (const forms::TStoredPlace& place : layout.controls)
            lines << place.name << ' ' << place.left << ' ' << place.top << ' ' << place.width << ' ' << place.height
                  << '\n';

        // Written whole or not at all, so a failed run leaves no half file
        // that the next build would take as up to date.
        const std::string temporary = std::string(argv[2]) + ".new";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << lines.str();
            if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), argv[2]) != 0)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "make_form_layout: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
