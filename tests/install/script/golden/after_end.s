GOTO SECOND
FIRST: WRITETEXT "first^"
END "bye"
SECOND: WRITETEXT "second^"
GOTO FIRST
/* expect:
second
first
bye
*/
