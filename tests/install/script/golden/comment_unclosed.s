/* expect:
before
the closing text
*/
WRITETEXT "before^"
/* never closed, so the script stops here and the first quoted text from
here on is printed: "the closing text" WRITETEXT "not run^"
