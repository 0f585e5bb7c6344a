// A flat decoration stamped onto a pattern, premultiplied by its alpha (blended with one, one
// minus source alpha). The engine premultiplies every texture at load, so the texel already is.
varying vec2 v_texCoord1;
uniform sampler2D u_texture1;

void main() {
    gl_FragColor = texture2D(u_texture1, v_texCoord1);
}
