/* GOTO finds the first place where the name and a colon stand, case aside. */
GOTO first
WRITETEXT "skipped^"
/* even in a comment FIRST: WRITETEXT "read on inside the comment^" */
GOTO START
WRITETEXT "skipped too^"
RESTART: WRITETEXT "landed after RESTART^"
GOTO done
START: WRITETEXT "not reached^"
DONE: GOTO NOWHERE
WRITETEXT "not reached either^"
END "not printed"
/* expect:
read on inside the comment
landed after RESTART

*/
