// A garment outline: the texel as stored; its alpha is the shape of the garment.
varying vec2 v_texCoord1;
uniform sampler2D u_texture1;

void main() {
    gl_FragColor = texture2D(u_texture1, v_texCoord1);
}
