WRITETEXT "text^"
END
/* expect:
text

*/
