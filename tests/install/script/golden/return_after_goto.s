RETURN WRITETEXT "a RETURN before any return point does nothing^"
GOTO ONWARD
WRITETEXT "back after the GOTO^"
IF DEST EXISTS "C:\ONCE.TXT" { END "done" }
ONWARD: OPENTEXT "C:\ONCE.TXT" CLOSETEXT
RETURN
/* expect:
a RETURN before any return point does nothing
back after the GOTO
done
*/
