/* One return point: the inner CALL overwrites the outer one, so the outer
   RETURN goes back after the inner CALL. */
WRITETEXT "start^"
CALL OUTER
WRITETEXT "never printed^"
OUTER:
  WRITETEXT "outer^"
  CALL INNER
  WRITETEXT "after the inner CALL^"
  IF DEST EXISTS "C:\AGAIN.TXT" { END "done" }
  OPENTEXT "C:\AGAIN.TXT" CLOSETEXT
  RETURN
INNER:
  WRITETEXT "inner^"
  RETURN
/* expect:
start
outer
inner
after the inner CALL
after the inner CALL
done
*/
