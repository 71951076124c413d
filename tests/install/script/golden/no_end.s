WRITETEXT "runs to the end of its text^"
/* expect:
runs to the end of its text

*/
