IF OK { WRITETEXT "OK before any prompt^" }
IF CANCEL { WRITETEXT "not run^" }
IF CANCEL {
  WRITETEXT "a quoted brace counts: {"
  WRITETEXT "so this is skipped^" }
  WRITETEXT "and this^"
}
WRITETEXT "after the skipped block^"
IF OK {
  IF CANCEL { WRITETEXT "inner block skipped^" }
  WRITETEXT "the outer block runs on^"
}
IF OK{ WRITETEXT "a brace glued to OK makes it unknown, so the block runs^" }
IF OK { WRITETEXT "a brace may follow a quote"}
WRITETEXT "^"
IF OK /* { */ WRITETEXT "a brace in a comment opens the block^" }
WRITETEXT "last^"
IF OK
WRITETEXT "not run: no brace after a true IF ends the script^"
/* expect:
OK before any prompt
after the skipped block
the outer block runs on
a brace glued to OK makes it unknown, so the block runs
a brace may follow a quote
a brace in a comment opens the block
last

*/
