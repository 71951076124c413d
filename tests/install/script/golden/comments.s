/* Block comments nest: /* an inner one */ and the outer one goes on. */
WRITETEXT "one^"
/*/ WRITETEXT "after slash star slash, a whole comment^"
x/* WRITETEXT "glued behind a word, so no comment^" */
"/* a quoted comment starts at its quote" */ WRITETEXT "two^"
/* /* two levels need two closings */ WRITETEXT "not run^" */
END "done"
/* expect:
one
after slash star slash, a whole comment
glued behind a word, so no comment
two
done
*/
