/* expect:
one
the closing text
*/
WRITETEXT "one^"
// Lone line feeds do not end this comment: it runs to the end, and "the closing text" is the first quote from it.
WRITETEXT "not run^"
END "not this"
