END /* a "quote in a comment" counts */
/* expect:
quote in a comment
*/
