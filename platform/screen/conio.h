// A conio-style face on the screen for the setup program. Rows and columns
// count from 1; writes go to the cursor in the current attribute.
#pragma once

#include <cstdint>
#include <string_view>

namespace conio {

void gotoxy(int column, int row);
int wherex();
int wherey();
void textattr(uint8_t attribute);
void textcolor(uint8_t foreground);   // keeps the background
uint8_t current_attr();
void putch(char c);                   // advances the cursor; \r, \n move it
void cputs(std::string_view text);
void clreol();                        // to the end of the row, in the current attribute
void clrscr();                        // whole screen, cursor to 1,1
void hide_cursor();
void show_cursor();
// A key without echo: an ordinary key gives its character; an extended key
// gives 0, and the next call its scan code.
int getch();

}  // namespace conio
