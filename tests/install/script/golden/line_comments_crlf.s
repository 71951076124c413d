// A line comment runs through CR LF. WRITETEXT "not run^"
WRITETEXT "one^" // WRITETEXT "not run either^"
"// a quoted line comment" WRITETEXT "not run^"
WRITETEXT "two^"
END "done"
/* expect:
one
two
done
*/
