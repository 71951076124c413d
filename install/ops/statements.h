// The install operations' statements.
#pragma once

#include <string>

#include "install/script/context.h"

uint16_t handle_copy(ScriptContext* context, uint16_t code);
uint16_t handle_md(ScriptContext* context, uint16_t code);       // CODE_MD_*
uint16_t handle_cd(ScriptContext* context, uint16_t code);       // CODE_CD_*
uint16_t handle_decode(ScriptContext* context, uint16_t code);
uint16_t handle_rename(ScriptContext* context, uint16_t code);
uint16_t handle_spawn(ScriptContext* context, uint16_t code);
uint16_t handle_opentext(ScriptContext* context, uint16_t code);
uint16_t handle_closetext(ScriptContext* context, uint16_t code);
uint16_t handle_writetext(ScriptContext* context, uint16_t code);
uint16_t handle_brand(ScriptContext* context, uint16_t code);

// Closes the text file of OPENTEXT, if one is open (CLOSETEXT does, and the
// installer at the end of its run).
void close_text_file();

// Creates every directory along `path`, outermost first; false, with the
// reason in `why` when given, when one cannot be made.
bool make_path(const char* path, std::string* why = nullptr);
